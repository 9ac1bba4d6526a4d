/*
 * Shows which size names a product uses and lets the user change them. The row keeps the last
 * state it was given and opens the dialog on it; the dialog works on its own SizeNamesChoice, so
 * nothing reaches the product before the confirm button. The result then goes through the row's
 * current callback to the owner, which is expected to answer with setState to refresh the summary.
 * The stock hint is a separate box that only forwards its button.
 */
#include "ui/catalogue/size_names_widgets.h"

#include "core/catalogue/categories/category_kind.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"
#include "ui/kit/widgets/label_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The order of these codes ties the parts together: _fields[i] edits the name for
// nameSizeCodes[i].
const std::array<QString, 3> &nameSizeCodes = core::sizeCodes();

} // namespace

// The product's names seed the choice being edited; the category's names are used only for the
// label of the inherit chip.
ProductSizeNamesDialog::ProductSizeNamesDialog(const core::TextMap &productNames,
        const core::TextMap &categoryNames, std::function<void(const core::TextMap &)> onChosen)
    : _choice(productNames)
    , _onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("size-names-dialog"));
    setMaxCardWidth(460);
    auto *layout = new QVBoxLayout(card());
    auto *title = roleLabel(QStringLiteral("ຊື່ຂະໜາດ (ສິນຄ້ານີ້)"), "dialogTitle", card());
    layout->addWidget(title);

    auto *chips = new QWidget(card());
    auto *flow = new FlowLayout(chips, 6, 6);
    // `choice` is both the key in _chips and the value passed to pick, so sync can find the
    // selected chip by comparing keys. The click handler copies it, since the references captured
    // here end with the constructor.
    auto addChip = [&](const QString &choice, const QString &label, const QString &name) {
        QPushButton *chip = makeChip(label, chips);
        chip->setObjectName(name);
        flow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, choice] { pick(choice); });
        _chips.insert(choice, chip);
    };
    addChip(core::SizeNamesChoice::inherit, buttonText(core::inheritChipLabel(categoryNames)),
            QStringLiteral("size-choice-inherit"));
    for (const core::SizeNamePreset &p : core::sizeNamePresets())
        addChip(p.id, p.label, QStringLiteral("size-choice-") + p.id);
    addChip(core::SizeNamesChoice::custom, QStringLiteral("✏️ ຕັ້ງເອງ"),
            QStringLiteral("size-choice-custom"));
    layout->addWidget(chips);

    _customRow = new QWidget(card());
    _customRow->setObjectName(QStringLiteral("size-custom-row"));
    auto *row = new QHBoxLayout(_customRow);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto *edit = new QLineEdit(_customRow);
        edit->setObjectName(QStringLiteral("size-name-") + nameSizeCodes[i]);
        edit->setPlaceholderText(nameSizeCodes[i]);
        edit->setMaxLength(12);
        row->addWidget(labelledField(nameSizeCodes[i], edit, _customRow));
        const QString code = nameSizeCodes[i];
        // Typing goes straight into the choice without a sync; the field already shows the text.
        connect(edit, &QLineEdit::textEdited, this,
                [this, code](const QString &text) { _choice.setText(code, text); });
        _fields[i] = edit;
    }
    layout->addWidget(_customRow);

    auto *buttons = new QHBoxLayout;
    auto *cancel = variantButton(QStringLiteral("ຍົກເລີກ"), "text", card());
    cancel->setObjectName(QStringLiteral("size-names-cancel"));
    auto *ok = variantButton(QStringLiteral("ຕົກລົງ"), "primary", card());
    ok->setObjectName(QStringLiteral("size-names-ok"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The names and the callback are copied first, so nothing after done reads the dialog's
        // members. The callback runs last, once the dialog has been told to finish.
        const core::TextMap names = _choice.result();
        auto onChosen = _onChosen;
        done(true);
        if (onChosen)
            onChosen(names);
    });
    sync();
}

// The choice object decides what a tap means for the names; sync then redraws from it, so the
// chips and fields hold no state of their own.
void ProductSizeNamesDialog::pick(const QString &choice)
{
    _choice.pick(choice);
    sync();
}

void ProductSizeNamesDialog::sync()
{
    for (auto it = _chips.cbegin(); it != _chips.cend(); ++it)
        setChipSelected(it.value(), it.key() == _choice.choice());
    const bool custom = _choice.choice() == core::SizeNamesChoice::custom;
    // The fields are refreshed even while their row is hidden, so they hold the right texts when
    // the custom choice shows it. Equal text is skipped to leave the cursor in place.
    for (int i = 0; i < 3; ++i) {
        const QString text = _choice.text(nameSizeCodes[i]);
        if (_fields[i]->text() != text)
            _fields[i]->setText(text);
    }
    _customRow->setVisible(custom);
    // Last, because showing or hiding the custom row changes the height the card needs.
    relayout();
}

ProductSizeNamesRow::ProductSizeNamesRow(const core::TextMap &categoryNames,
        const QString &saleMode, ChangeCallback onChange, const core::TextMap &productNames,
        QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("size-names-row"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(this);
    icon->setProperty("iconName", QStringLiteral("straighten"));
    layout->addWidget(icon);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("size-names-text"));
    _text->setWordWrap(true);
    layout->addWidget(_text, 1);
    auto *change = variantButton(QStringLiteral("ປ່ຽນ"), "text", this);
    change->setObjectName(QStringLiteral("size-names-change"));
    layout->addWidget(change);
    connect(change, &QPushButton::clicked, this, [this] { openDialog(); });
    setState(categoryNames, saleMode, std::move(onChange), productNames);
}

// The sale mode is used for the summary and not kept, so a change of mode needs a new call. The
// names and the callback are kept for the next openDialog; a dialog already open goes on with the
// names it was given.
void ProductSizeNamesRow::setState(const core::TextMap &categoryNames, const QString &saleMode,
        ChangeCallback onChange, const core::TextMap &productNames)
{
    _categoryNames = categoryNames;
    _productNames = productNames;
    _onChange = std::move(onChange);
    _text->setText(core::sizeNamesSummary(categoryNames, saleMode, productNames));
}

// The dialog's callback holds the row through a QPointer, so confirming after the row is gone does
// nothing. It reads _onChange only at that moment and therefore uses the callback from the latest
// setState, not the one in force when the dialog opened.
ProductSizeNamesDialog *ProductSizeNamesRow::openDialog()
{
    QPointer<ProductSizeNamesRow> self(this);
    auto *dialog = new ProductSizeNamesDialog(
            _productNames, _categoryNames, [self](const core::TextMap &names) {
                if (!self)
                    return;
                // A copy: the dialog usually answers with setState, which replaces it.
                const ChangeCallback onChange = self->_onChange;
                if (onChange)
                    onChange(names);
            });
    // If the dialog is deleted while open runs, the guard turns null and the caller gets null
    // instead of a dangling pointer.
    QPointer<ProductSizeNamesDialog> guard(dialog);
    if (!dialog->open(this))
        return nullptr;
    return guard;
}

ProductSizeNamesRow *productSizeNamesRow(QWidget *context, const core::TextMap &categoryNames,
        const QString &saleMode, ProductSizeNamesRow::ChangeCallback onChange,
        const core::TextMap &productNames)
{
    return new ProductSizeNamesRow(
            categoryNames, saleMode, std::move(onChange), productNames, context);
}

// The returned box owns its label and button; an empty `onSwitch` leaves a button that does
// nothing.
QWidget *sizeStockHint(std::function<void()> onSwitch, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("size-stock-hint"));
    box->setProperty("uiRole", "warnBox");
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(roleLabel(
            QStringLiteral("📦 ທຸກຂະໜາດໃຊ້ສະຕັອກກອງດຽວ. ຖ້າແຕ່ລະຂະໜາດນັບແຍກກັນ (ເຊັ່ນ ເຂົ້າໜົມນ້ອຍ 20 · "
                           "ໃຫຍ່ 8) ໃຫ້ໃຊ້ ຫຼາຍແບບ (ສະຕັອກແຍກ)"),
            "hint", box));
    auto *button = variantButton(
            QStringLiteral("ປ່ຽນເປັນ ຫຼາຍແບບ"), "text", box, QStringLiteral("call_split"));
    button->setObjectName(QStringLiteral("size-stock-switch"));
    layout->addWidget(button, 0, Qt::AlignRight);
    // With the box as context, the connection ends when the box is destroyed. The callback lives
    // inside the handler, so the caller need not keep it.
    QObject::connect(button, &QPushButton::clicked, box, [onSwitch = std::move(onSwitch)] {
        if (onSwitch)
            onSwitch();
    });
    return box;
}

} // namespace ui

#include "moc_size_names_widgets.cpp"
