/*
 * Edits one category through a CategoryEditState, which holds the values while the widgets only
 * mirror them. Typing a name or tapping an icon, kind or preset writes to the state and then calls
 * sync(), which brings the widgets in line with it. Save asks the state for a finished record,
 * closes the dialog and passes the record to the callback.
 */
#include "ui/catalogue/category_edit_dialog.h"

#include "core/catalogue/categories/category_kind.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/category_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// The position in this array ties a code to its field: _sizeFields[i] edits the size sizeCodes[i],
// both here and in sync().
const std::array<QString, 3> &sizeCodes = core::sizeCodes();

// A bold heading, with two blanks and a small grey hint after it when there is one.
QWidget *sectionTitle(const QString &title, const QString &hint, QWidget *parent,
        QLabel **hintLabel = nullptr)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(roleLabel(title, "sectionTitle", box));
    auto *h = roleLabel(QStringLiteral("  ") + hint, "hint", box);
    // The label's text has two blanks in front even without a hint, so visibility is decided by
    // the hint itself.
    h->setVisible(!hint.isEmpty());
    layout->addWidget(h, 1);
    // Gives the caller the hint label to keep, as the kind section does so that sync() can hide it
    // later.
    if (hintLabel)
        *hintLabel = h;
    return box;
}

} // namespace

// Builds the controls from top to bottom, then calls sync() once. The state is initialised first
// because the name field takes its starting text from it; the other fields get their values from
// sync().
CategoryEditDialog::CategoryEditDialog(std::optional<core::CategoryDef> existing,
        std::function<void(const core::CategoryDef &)> onSaved)
    : _state(existing)
    , _onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("category-edit-dialog"));
    setMaxCardWidth(520);
    auto *layout = new QVBoxLayout(card());
    layout->addWidget(roleLabel(
            existing ? QStringLiteral("ແກ້ໄຂໝວດ") : QStringLiteral("ເພີ່ມໝວດໃໝ່"), "dialogTitle", card()));

    // The fields scroll when the window is low; the title and the buttons stay in view.
    auto *content = new QWidget;
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    _name = new QLineEdit(_state.name, card());
    _name->setObjectName(QStringLiteral("category-name"));
    fields->addWidget(labelledField(QStringLiteral("ຊື່ໝວດ (ເຊັ່ນ ຢາເມັດ · ເຄື່ອງດື່ມ)"), _name, card()));
    // textEdited reports typing only, not setText, and the text is in the state before sync()
    // reads it.
    connect(_name, &QLineEdit::textEdited, this, [this](const QString &t) {
        _state.name = t;
        sync();
    });

    fields->addWidget(sectionTitle(QStringLiteral("ເລືອກໄອຄອນ:"), QString(), card()));
    auto *iconScroll = new QScrollArea(card());
    iconScroll->setWidgetResizable(true);
    iconScroll->setMaximumHeight(260);
    auto *icons = new QWidget;
    auto *iconFlow = new FlowLayout(icons, 8, 8);
    // The key names the badge, serves as its tooltip and indexes _icons, where sync() compares it
    // with the state's icon. No icon is set here; the first sync() draws them.
    for (const QString &key : core::categoryIconKeys()) {
        auto *badge = new QPushButton(icons);
        badge->setObjectName(QStringLiteral("icon-") + key);
        badge->setProperty("uiRole", "iconBadge");
        badge->setFixedSize(44, 44);
        badge->setIconSize(QSize(22, 22));
        badge->setToolTip(key);
        iconFlow->addWidget(badge);
        connect(badge, &QPushButton::clicked, this, [this, key] {
            _state.icon = key;
            sync();
        });
        _icons.insert(key, badge);
    }
    iconScroll->setWidget(icons);
    fields->addWidget(iconScroll);

    fields->addWidget(sectionTitle(QStringLiteral("ປະເພດໝວດ:"),
            QStringLiteral("(ເລືອກໃຫ້ອັດຕະໂນມັດ · ປ່ຽນໄດ້)"), card(), &_kindHint));
    auto *kinds = new QWidget(card());
    auto *kindFlow = new FlowLayout(kinds, 6, 6);
    for (const core::CategoryKindOption &o : core::categoryKindOptions()) {
        QPushButton *chip = makeChip(core::CatKind::label(o.kind), kinds);
        chip->setObjectName(QStringLiteral("kind-") + o.kind);
        kindFlow->addWidget(chip);
        // The click handler outlives the loop, so it holds its own copy of the kind.
        const QString kind = o.kind;
        connect(chip, &QPushButton::clicked, this, [this, kind] {
            _state.chosenKind = kind;
            sync();
        });
        _kinds.insert(o.kind, chip);
    }
    fields->addWidget(kinds);
    _kindLine = roleLabel(QString(), "hint", card());
    _kindLine->setObjectName(QStringLiteral("kind-line"));
    fields->addWidget(_kindLine);

    fields->addWidget(sectionTitle(QStringLiteral("ຊື່ຂະໜາດ:"), QStringLiteral("(ສິນຄ້າ 2–3 ລາຄາ)"), card()));
    auto *presets = new QWidget(card());
    auto *presetFlow = new FlowLayout(presets, 6, 6);
    // Capturing locals by reference works because addPreset runs only inside this constructor. The
    // click handler inside it runs later and therefore copies the id.
    auto addPreset = [&](const QString &id, const QString &label, const QString &name) {
        QPushButton *chip = makeChip(label, presets);
        chip->setObjectName(name);
        presetFlow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, id] {
            if (id.isEmpty())
                _state.chooseCustom();
            else
                _state.applyPreset(id);
            sync();
        });
        _presets.insert(id, chip);
    };
    for (const core::SizeNamePreset &p : core::sizeNamePresets())
        addPreset(p.id, p.label, QStringLiteral("size-preset-") + p.id);
    // The empty id matches an empty presetId(), so this chip lights up when no preset is in force,
    // and a tap on it calls chooseCustom() instead of applyPreset().
    addPreset(QString(), QStringLiteral("✏️ ຕັ້ງເອງ"), QStringLiteral("size-preset-custom"));
    fields->addWidget(presets);

    _customRow = new QWidget(card());
    _customRow->setObjectName(QStringLiteral("category-size-row"));
    auto *row = new QHBoxLayout(_customRow);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto *edit = new QLineEdit(_customRow);
        edit->setObjectName(QStringLiteral("category-size-") + sizeCodes[i]);
        edit->setPlaceholderText(sizeCodes[i]);
        edit->setMaxLength(12);
        row->addWidget(labelledField(sizeCodes[i], edit, _customRow));
        const QString code = sizeCodes[i];
        // Typing here goes to the state without a sync(), so the chips and the layout stay put
        // until another control changes something.
        connect(edit, &QLineEdit::textEdited, this,
                [this, code](const QString &t) { _state.setSizeText(code, t); });
        _sizeFields[i] = edit;
    }
    fields->addWidget(_customRow);

    // The stretch gives spare height to the scrolling body and leaves the title and buttons at
    // their own size.
    layout->addWidget(setScrollBody(content, QStringLiteral("category-edit-body")), 1);

    auto *buttons = new QHBoxLayout;
    auto *cancel = variantButton(QStringLiteral("ຍົກເລີກ"), "text", card());
    cancel->setObjectName(QStringLiteral("category-cancel"));
    auto *save = variantButton(QStringLiteral("ບັນທຶກ"), "primary", card());
    save->setObjectName(QStringLiteral("category-save-one"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(save, &QPushButton::clicked, this, [this] {
        const std::optional<core::CategoryDef> record = _state.result();
        if (!record)
            return; // a blank name: stay open, say nothing
        // The callback is copied out first, and the record is a local too, so neither depends on
        // the dialog still existing after done(). Nothing below may touch a member.
        const auto onSaved = _onSaved;
        done(true);
        if (onSaved)
            onSaved(*record);
    });
    // Must come last, since sync() uses the badges, chips, labels and size fields made above.
    sync();
}

// Carries the state to the widgets, never back. It can run after a change without looping, since
// setText does not emit the textEdited signal that the handlers listen to.
void CategoryEditDialog::sync()
{
    for (auto it = _icons.cbegin(); it != _icons.cend(); ++it) {
        const bool selected = it.key() == _state.icon;
        // On the first run the icons are null, so the whole grid is drawn. After that a tap
        // redraws at most two badges, the one losing the choice and the one gaining it.
        if (it.value()->property("selected").toBool() != selected || it.value()->icon().isNull()) {
            it.value()->setProperty("selected", selected);
            it.value()->setIcon(iconForCategory(
                    it.key(), selected ? AppColors::surface() : AppColors::brandOrange()));
            repolish(it.value());
        }
    }
    const QString shown = _state.shownKind();
    for (auto it = _kinds.cbegin(); it != _kinds.cend(); ++it)
        setChipSelected(it.value(), it.key() == shown);
    // The hint says the kind is picked automatically, which holds only until a kind chip has been
    // tapped.
    _kindHint->setVisible(_state.chosenKind.isEmpty());
    const QString explanation = core::categoryKindExplanation(shown);
    _kindLine->setText(explanation.isEmpty() ? QString() : QStringLiteral("→ ") + explanation);
    _kindLine->setVisible(!explanation.isEmpty());
    for (auto it = _presets.cbegin(); it != _presets.cend(); ++it)
        setChipSelected(it.value(), it.key() == _state.presetId());
    for (int i = 0; i < 3; ++i) {
        const QString text = _state.sizeText(sizeCodes[i]);
        // setText moves the cursor to the end, so a field that already shows the right text is
        // left alone.
        if (_sizeFields[i]->text() != text)
            _sizeFields[i]->setText(text);
    }
    // The typed names are offered only while no preset is in force.
    _customRow->setVisible(_state.presetId().isEmpty());
    // Runs after the visibility changes above, because showing or hiding the size row and the kind
    // line changes the height needed.
    relayout();
}

} // namespace ui

#include "moc_category_edit_dialog.cpp"
