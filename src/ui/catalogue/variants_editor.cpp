/*
 * Edits a product's variants as one or two groups of values and a table of their combinations.
 * _state holds the data and the widgets mirror it: a handler writes the user's input into _state,
 * then rebuild brings the widgets into line and emitVariants or emitAxes reports the result.
 * Rebuilding compares what is shown with what is wanted and reuses chips, rows and heads by value
 * or key, so the field being typed in keeps its focus and cursor. Typing a stock, price or
 * wholesale in the table takes a shorter path without a rebuild.
 */
#include "ui/catalogue/variants_editor.h"

#include "core/catalogue/variants/variants_editor_state.h"
#include "core/common/num_input.h"
#include "core/money/thousands_formatter.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

using core::VariantAxis;

namespace ui {

namespace {

// Makes a number field with the shared thousands formatter as its validator; the edit owns the
// validator, so they are deleted together.
QLineEdit *numberEntry(const QString &name, const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
    return edit;
}

// QLineEdit::setText moves the cursor to the end and clears the undo history, even for the same
// text. Skipping equal text leaves the field that the user is typing in alone when a sync passes
// over it.
void setTextIfOther(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// A step header: the number in a circle, the bold title and a grey one-line hint.
QWidget *stepHeader(const QString &number, const QString &title, const QString &hint,
        QWidget *parent, QLabel **numberLabel = nullptr)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *circle = roleLabel(number, "stepNumber", box);
    circle->setWordWrap(false);
    layout->addWidget(circle);
    layout->addWidget(roleLabel(title, "sectionTitle", box));
    auto *h = roleLabel(hint, "hint", box);
    h->setWordWrap(false);
    layout->addWidget(h, 1);
    if (numberLabel)
        *numberLabel = circle;
    return box;
}

// Drops a widget whose own signal may be running: hidden now, deleted on the next turn.
void dropLater(QWidget *w)
{
    // The widget lives until the event loop deletes it, so its name is cleared first: a
    // replacement made in the meantime may carry the same name.
    w->setObjectName(QString());
    w->hide();
    if (QWidget *p = w->parentWidget(); p && p->layout())
        p->layout()->removeWidget(w);
    w->deleteLater();
}

} // namespace

// One row of the table: title and QR mark, the stock stepper, price, wholesale, sheet button.
class VariantTableRow : public QFrame
{
public:
    // Builds the row's widgets and connects them. The row keeps its key and not a pointer to the
    // core::VariantRow, so an edit looks the data up again and does nothing once the key is gone.
    // The values are filled in later by sync.
    VariantTableRow(VariantsEditor *editor, const QString &key, QWidget *parent)
        : QFrame(parent)
        , _editor(editor)
        , _key(key)
    {
        setObjectName(QStringLiteral("vrow-") + key);
        setProperty("uiRole", "tableRow");
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        _title = new QLabel(this);
        _title->setObjectName(QStringLiteral("title"));
        _title->setWordWrap(true);
        _title->setMaximumHeight(_title->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(_title, 3);
        _qr = new QLabel(this);
        _qr->setObjectName(QStringLiteral("qr"));
        _qr->setProperty("iconName", QStringLiteral("qr_code"));
        layout->addWidget(_qr);
        _minus = new QToolButton(this);
        _minus->setObjectName(QStringLiteral("step--") + key);
        _minus->setText(QStringLiteral("−"));
        layout->addWidget(_minus);
        _stock = numberEntry(QStringLiteral("stock"), QStringLiteral("0"), this);
        _stock->setAlignment(Qt::AlignCenter);
        _stock->setFixedWidth(64);
        layout->addWidget(_stock);
        auto *plus = new QToolButton(this);
        plus->setObjectName(QStringLiteral("step+-") + key);
        plus->setText(QStringLiteral("+"));
        layout->addWidget(plus);
        _price = numberEntry(QStringLiteral("price"), QStringLiteral("ຫຼັກ"), this);
        layout->addWidget(_price, 2);
        _wholesale = numberEntry(QStringLiteral("wholesale"), QStringLiteral("ຫຼັກ"), this);
        layout->addWidget(_wholesale, 2);
        auto *more = new QToolButton(this);
        more->setObjectName(QStringLiteral("more"));
        more->setProperty("iconName", QStringLiteral("more_vert"));
        more->setText(QStringLiteral("⋮"));
        more->setToolTip(QStringLiteral("ບາໂຄດ · ລາຄາສົ່ງ · ລົບ"));
        layout->addWidget(more);

        connect(_minus, &QToolButton::clicked, this, [this] { step(-1); });
        connect(plus, &QToolButton::clicked, this, [this] { step(+1); });
        // Stock counts into the summary and the group head and decides the minus button, so it
        // takes its own path; price and wholesale below do not affect those parts and are just
        // reported.
        connect(_stock, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (core::VariantRow *r = row()) {
                r->setStock(t);
                _editor->rowStockTyped(_key);
            }
        });
        connect(_price, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (core::VariantRow *r = row()) {
                r->setPrice(t);
                _editor->rowChanged();
            }
        });
        connect(_wholesale, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (core::VariantRow *r = row()) {
                r->setWholesale(t);
                _editor->rowChanged();
            }
        });
        connect(more, &QToolButton::clicked, this, [this] { _editor->openRowSheet(_key); });
    }

    // Copies the state into the row's widgets. It writes with setText, which does not raise
    // textEdited, so a sync does not come back as an edit.
    void sync()
    {
        core::VariantRow *r = row();
        if (!r)
            return;
        const QString title = _editor->state().rowTitle(_key);
        if (_title->text() != title)
            _title->setText(title);
        _qr->setVisible(!r->barcode().trimmed().isEmpty());
        setTextIfOther(_stock, r->stock());
        setTextIfOther(_price, r->price());
        setTextIfOther(_wholesale, r->wholesale());
        _wholesale->setVisible(_editor->state().showWholesale());
        syncMinus();
    }

    void syncMinus()
    {
        const core::VariantRow *r = row();
        // A stock that cannot be read counts as 0 and disables the button, as 0 itself does; a
        // stock of 3 enables it.
        _minus->setEnabled(r && core::tryParseInt(r->stock()).value_or(0) > 0);
    }

    const QString &key() const { return _key; }

private:
    // Null once the state has no row for the key, so callers test the result.
    core::VariantRow *row() const { return _editor->state().row(_key); }

    // Changes the stock in the state and not in the field, so the full changed() is needed to
    // bring the new number into the field, the summary and the group head before it is reported.
    void step(int delta)
    {
        _editor->state().stepStock(_key, delta);
        _editor->changed();
    }

    VariantsEditor *_editor;
    QString _key;
    QLabel *_title;
    QLabel *_qr;
    QToolButton *_minus;
    QLineEdit *_stock;
    QLineEdit *_price;
    QLineEdit *_wholesale;
};

VariantsEditor::VariantsEditor(const QList<core::FormVariant> &variants,
        VariantsCallback onVariants, const core::TextMap &axes, AxesCallback onAxes,
        QWidget *parent)
    : QWidget(parent)
    , _state(variants, axes)
    , _onVariants(std::move(onVariants))
    , _onAxes(std::move(onAxes))
{
    setObjectName(QStringLiteral("variants-editor"));
    // buildGroup reads the axis to pick names, texts and the state's values, so it must be set
    // before buildGroupsPane runs.
    _groups[0].axis = VariantAxis::A;
    _groups[1].axis = VariantAxis::B;

    _groupsPane = buildGroupsPane();
    _tablePane = buildTablePane();

    _outer = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _groupsScroll = new QScrollArea(this);
    _groupsScroll->setWidgetResizable(true);
    _tableScroll = new QScrollArea(this);
    _tableScroll->setWidgetResizable(true);
    _divider = new QFrame(this);
    _divider->setFrameShape(QFrame::VLine);
    _columnScroll = new QScrollArea(this);
    _columnScroll->setWidgetResizable(true);
    _column = new QWidget;
    new QVBoxLayout(_column);
    _columnScroll->setWidget(_column);
    // All four are in the layout from the start; applyLayout shows either the first three or the
    // column alone.
    _outer->addWidget(_groupsScroll);
    _outer->addWidget(_divider);
    _outer->addWidget(_tableScroll, 1);
    _outer->addWidget(_columnScroll, 1);
    applyLayout(width());
    rebuild();
}

VariantsEditor::~VariantsEditor() = default;

QWidget *VariantsEditor::buildGroupsPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("variants-groups"));
    auto *layout = new QVBoxLayout(pane);
    layout->addWidget(roleLabel(QStringLiteral("ຕົວຢ່າງ ເສື້ອ: ໄຊ (S, M, L) × ສີ (ດຳ, ຂາວ) = 6 ແບບ · "
                                               "ແຕ່ລະແບບມີສະຕັອກ ແລະ ລາຄາຂອງມັນ"),
            "hint", pane));
    layout->addWidget(stepHeader(
            QStringLiteral("1"), QStringLiteral("ກຸ່ມທີ 1"), QStringLiteral("ເຊັ່ນ ໄຊ · ລາຍ · ເບີ"), pane));
    buildGroup(_groups[0], pane);
    layout->addWidget(_groups[0].box);

    _addGroupB = variantButton(
            QStringLiteral("ເພີ່ມກຸ່ມທີ 2 (ເຊັ່ນ ສີ · ຄ່າສາຍຕາ)"), "outline", pane, QStringLiteral("add"));
    _addGroupB->setObjectName(QStringLiteral("add-group-b"));
    layout->addWidget(_addGroupB);
    // Turning the second group on reports the names and rebuilds but sends no variants; turning it
    // off below also sends the variants.
    connect(_addGroupB, &QPushButton::clicked, this, [this] {
        _state.setUseB(true);
        emitAxes();
        rebuild();
    });

    _stepB = new QWidget(pane);
    auto *stepLayout = new QHBoxLayout(_stepB);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    stepLayout->addWidget(stepHeader(QStringLiteral("2"), QStringLiteral("ກຸ່ມທີ 2"),
                                  QStringLiteral("ເຊັ່ນ ສີ · ຄ່າສາຍຕາ"), _stepB),
            1);
    _closeGroupB = new QToolButton(_stepB);
    _closeGroupB->setObjectName(QStringLiteral("close-group-b"));
    _closeGroupB->setText(QStringLiteral("✕"));
    _closeGroupB->setToolTip(QStringLiteral("ບໍ່ໃຊ້ກຸ່ມທີ 2"));
    stepLayout->addWidget(_closeGroupB);
    layout->addWidget(_stepB);
    connect(_closeGroupB, &QToolButton::clicked, this, [this] {
        _state.setUseB(false);
        emitAxes();
        rebuild();
        emitVariants();
    });
    buildGroup(_groups[1], pane);
    layout->addWidget(_groups[1].box);
    layout->addStretch(1);
    return pane;
}

// Creates the widgets of one group and stores them in `g`. Most handlers take the axis by value;
// those for adding typed values keep a pointer to `g` itself, so the element of _groups must stay
// at its address.
void VariantsEditor::buildGroup(Group &g, QWidget *parent)
{
    const bool isA = g.axis == VariantAxis::A;
    const QString suffix = isA ? QStringLiteral("a") : QStringLiteral("b");
    g.box = new QFrame(parent);
    g.box->setObjectName(QStringLiteral("group-") + suffix);
    g.box->setProperty("uiRole", "card");
    auto *layout = new QVBoxLayout(g.box);

    auto *nameRow = new QHBoxLayout;
    g.name = new QLineEdit(g.box);
    g.name->setObjectName(QStringLiteral("axis-") + suffix);
    g.name->setPlaceholderText(isA ? QStringLiteral("ໄຊ · ລາຍ · ເບີ") : QStringLiteral("ສີ · ຄ່າສາຍຕາ"));
    g.name->setMaxLength(20);
    g.name->setText(_state.name(g.axis));
    nameRow->addWidget(labelledField(QStringLiteral("ຊື່ກຸ່ມ (ລູກຄ້າເຫັນ)"), g.name, g.box), 1);
    auto *names = new QToolButton(g.box);
    names->setObjectName(QStringLiteral("names-") + suffix);
    names->setText(QStringLiteral("▾"));
    names->setToolTip(QStringLiteral("ເລືອກຊື່"));
    names->setPopupMode(QToolButton::InstantPopup);
    auto *nameMenu = new QMenu(names);
    for (const QString &n : core::variantAxisNameChoices()) {
        nameMenu->addAction(n, this, [this, axis = g.axis, n] {
            _state.setName(axis, n);
            emitAxes();
            rebuild();
        });
    }
    names->setMenu(nameMenu);
    nameRow->addWidget(names, 0, Qt::AlignBottom);
    auto *presets = new QToolButton(g.box);
    presets->setObjectName(QStringLiteral("preset-") + suffix);
    presets->setText(QStringLiteral("⚡ ໃສ່ໄວ"));
    presets->setToolTip(QStringLiteral("ໃສ່ໄວ"));
    presets->setPopupMode(QToolButton::InstantPopup);
    auto *presetMenu = new QMenu(presets);
    for (int i = 0; i < core::variantPresets().size(); ++i) {
        presetMenu->addAction(core::variantPresets()[i].label, this,
                [this, axis = g.axis, i] { applyPreset(axis, i); });
    }
    presets->setMenu(presetMenu);
    nameRow->addWidget(presets, 0, Qt::AlignBottom);
    layout->addLayout(nameRow);
    // textEdited is raised by typing and not by setText, so the rebuild in this handler cannot
    // call it again.
    connect(g.name, &QLineEdit::textEdited, this, [this, axis = g.axis](const QString &t) {
        _state.setName(axis, t);
        emitAxes();
        rebuild();
    });

    g.chips = new QWidget(g.box);
    g.chipsLayout = new FlowLayout(g.chips, 6, 6);
    layout->addWidget(g.chips);

    auto *inputRow = new QHBoxLayout;
    g.input = new QLineEdit(g.box);
    g.input->setObjectName(QStringLiteral("in-") + suffix);
    inputRow->addWidget(g.input, 1);
    auto *add = new QToolButton(g.box);
    add->setObjectName(QStringLiteral("add-") + suffix);
    add->setText(QStringLiteral("+"));
    add->setToolTip(QStringLiteral("ເພີ່ມ"));
    inputRow->addWidget(add);
    layout->addLayout(inputRow);
    Group *gp = &g;
    connect(add, &QToolButton::clicked, this, [this, gp] { addTyped(*gp); });
    connect(g.input, &QLineEdit::returnPressed, this, [this, gp] {
        addTyped(*gp);
        gp->input->setFocus();
    });
}

QWidget *VariantsEditor::buildTablePane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("variants-table"));
    pane->setMaximumWidth(680);
    auto *layout = new QVBoxLayout(pane);
    layout->addWidget(stepHeader(QStringLiteral("2"), QStringLiteral("ສະຕັອກ ແລະ ລາຄາ"),
            QStringLiteral("ລາຄາວ່າງ = ລາຄາຫຼັກ"), pane, &_tableStepNumber));

    _emptyHint = roleLabel(QStringLiteral("ໃສ່ຄ່າໃນກຸ່ມທີ 1 ກ່ອນ — ຕາຕະລາງຈະຂຶ້ນເອງ"), "emptyBox", pane);
    _emptyHint->setObjectName(QStringLiteral("variants-empty"));
    _emptyHint->setAlignment(Qt::AlignCenter);
    layout->addWidget(_emptyHint);

    _tableBox = new QFrame(pane);
    _tableBox->setObjectName(QStringLiteral("variants-box"));
    _tableBox->setProperty("uiRole", "card");
    auto *box = new QVBoxLayout(_tableBox);
    _summary = new QLabel(_tableBox);
    _summary->setObjectName(QStringLiteral("variants-summary"));
    _summary->setProperty("uiRole", "sectionTitle");
    box->addWidget(_summary);

    auto *bulk = new QHBoxLayout;
    bulk->addWidget(new QLabel(QStringLiteral("ໃສ່ທັງໝົດ"), _tableBox));
    _bulkFilter = new QComboBox(_tableBox);
    _bulkFilter->setObjectName(QStringLiteral("bulk-filter"));
    bulk->addWidget(_bulkFilter);
    _bulkStock = numberEntry(QStringLiteral("bulk-stock"), QStringLiteral("ສະຕັອກ"), _tableBox);
    bulk->addWidget(_bulkStock);
    _bulkPrice = numberEntry(QStringLiteral("bulk-price"), QStringLiteral("ລາຄາ"), _tableBox);
    bulk->addWidget(_bulkPrice);
    auto *apply = variantButton(QStringLiteral("ໃຊ້"), "primary", _tableBox);
    apply->setObjectName(QStringLiteral("bulk-apply"));
    bulk->addWidget(apply);
    box->addLayout(bulk);
    // activated is raised by the user's choice and not by setCurrentIndex, so syncTable can set
    // the filter without setting off another rebuild. The first entry carries no data and stands
    // for no filter.
    connect(_bulkFilter, &QComboBox::activated, this, [this](int i) {
        const QVariant v = _bulkFilter->itemData(i);
        _state.bulkFilter = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
        rebuild();
    });
    connect(_bulkStock, &QLineEdit::textEdited, this,
            [this](const QString &t) { _state.bulkStock = t; });
    connect(_bulkPrice, &QLineEdit::textEdited, this,
            [this](const QString &t) { _state.bulkPrice = t; });
    connect(apply, &QPushButton::clicked, this, [this] {
        const std::optional<int> n = _state.applyBulk();
        if (!n)
            return;
        changed();
        showMessageBar(this, QStringLiteral("ໃສ່ໃຫ້ %1 ແບບແລ້ວ").arg(*n), MessageKind::Success, 1200);
    });

    auto *heads = new QHBoxLayout;
    heads->addWidget(roleLabel(QStringLiteral("ແບບ"), "columnHead", _tableBox), 3);
    heads->addWidget(roleLabel(QStringLiteral("ສະຕັອກ"), "columnHead", _tableBox), 2);
    heads->addWidget(roleLabel(QStringLiteral("ລາຄາ"), "columnHead", _tableBox), 2);
    _wholesaleHead = roleLabel(QStringLiteral("ລາຄາສົ່ງ"), "columnHead", _tableBox);
    heads->addWidget(_wholesaleHead, 2);
    box->addLayout(heads);

    _rowsLayout = new QVBoxLayout;
    _rowsLayout->setSpacing(2);
    box->addLayout(_rowsLayout);

    _showWholesale = variantButton(
            QStringLiteral("+ ຖັນລາຄາສົ່ງ"), "text", _tableBox, QStringLiteral("storefront"));
    _showWholesale->setObjectName(QStringLiteral("show-wholesale"));
    box->addWidget(_showWholesale, 0, Qt::AlignLeft);
    connect(_showWholesale, &QPushButton::clicked, this, [this] {
        _state.setShowWholesale();
        rebuild();
    });
    _restore = variantButton(QString(), "text", _tableBox, QStringLiteral("undo"));
    _restore->setObjectName(QStringLiteral("restore-rows"));
    box->addWidget(_restore, 0, Qt::AlignLeft);
    connect(_restore, &QPushButton::clicked, this, [this] {
        _state.restoreAll();
        changed();
    });
    layout->addWidget(_tableBox);
    layout->addStretch(1);
    return pane;
}

void VariantsEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout(event->size().width());
}

// Picks between two panes side by side, from 760 pixels on, and one scrolling column. At 700 the
// panes are stacked; at 800 they are side by side with 360 for the groups; at 1200 the groups get
// 420.
void VariantsEditor::applyLayout(int width)
{
    const bool wide = width >= 760;
    // While the arrangement stays the same just the width of the groups pane follows, so a resize
    // does not move the panes between parents and disturb what is being typed.
    if (_layoutKnown && wide == _wide) {
        if (wide)
            _groupsScroll->setFixedWidth(width >= 1100 ? 420 : 360);
        return;
    }
    _layoutKnown = true;
    _wide = wide;
    // The panes move between the two arrangements; their entries are kept, not rebuilt.
    _groupsScroll->takeWidget();
    // takeWidget gives a pane up without deleting it. For a place that a pane is not in, these
    // calls do nothing, so the same lines serve both directions and the first run.
    _tableScroll->takeWidget();
    _column->layout()->removeWidget(_groupsPane);
    _column->layout()->removeWidget(_tablePane);
    if (wide) {
        _groupsScroll->setWidget(_groupsPane);
        _tableScroll->setWidget(_tablePane);
        _groupsScroll->setFixedWidth(width >= 1100 ? 420 : 360);
    } else {
        _groupsPane->setParent(_column);
        _tablePane->setParent(_column);
        _column->layout()->addWidget(_groupsPane);
        _column->layout()->addWidget(_tablePane);
        // setParent hides a widget, so the panes have to be shown again.
        _groupsPane->show();
        _tablePane->show();
    }
    _groupsScroll->setVisible(wide);
    _divider->setVisible(wide);
    _tableScroll->setVisible(wide);
    _columnScroll->setVisible(!wide);
}

// Brings the widgets into line with the state and reports nothing; the callers decide which
// callback to run. It needs both panes built, since it touches widgets of each.
void VariantsEditor::rebuild()
{
    syncGroup(_groups[0]);
    syncGroup(_groups[1]);
    const bool useB = _state.useB();
    _addGroupB->setVisible(!useB);
    _stepB->setVisible(useB);
    _groups[1].box->setVisible(useB);
    // The close button is there only while the second group has no values, so switching the group
    // off from here does not throw values away.
    _closeGroupB->setVisible(useB && _state.values(VariantAxis::B).isEmpty());
    syncTable();
}

// Updates the name and the chips of one group. Chips are kept by value: going from S, M, L to M,
// XL drops S and L, keeps the widget for M, makes one for XL and lays them out as M, XL.
void VariantsEditor::syncGroup(Group &g)
{
    const bool isA = g.axis == VariantAxis::A;
    setTextIfOther(g.name, _state.name(g.axis));
    const QStringList &values = _state.values(g.axis);
    g.input->setPlaceholderText(values.isEmpty()
                    ? QStringLiteral("ພິມ %1 ແລ້ວກົດ Enter").arg(_state.label(g.axis))
                    : QStringLiteral("+ ເພີ່ມ"));
    // The same values in the same order need no chip work, as when just the name has been edited.
    if (values == g.chipOrder)
        return;
    for (auto it = g.chipByValue.begin(); it != g.chipByValue.end();) {
        if (!values.contains(it.key())) {
            dropLater(it.value());
            it = g.chipByValue.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString &v : values) {
        if (g.chipByValue.contains(v))
            continue;
        auto *chip = new QFrame(g.chips);
        chip->setObjectName(QStringLiteral("chip-") + (isA ? u'a' : u'b') + u'-' + v);
        chip->setProperty("uiRole", "chip");
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(8, 2, 2, 2);
        cl->addWidget(new QLabel(v, chip));
        auto *del = new QToolButton(chip);
        del->setObjectName(QStringLiteral("delete"));
        del->setText(QStringLiteral("✕"));
        cl->addWidget(del);
        connect(del, &QToolButton::clicked, this,
                [this, axis = g.axis, v] { requestRemoveValue(axis, v); });
        g.chipByValue.insert(v, chip);
    }
    while (g.chipsLayout->count() > 0)
        g.chipsLayout->takeAt(0);
    for (const QString &v : values)
        g.chipsLayout->addWidget(g.chipByValue.value(v));
    g.chipOrder = values;
}

// Brings the table into line with the state in three steps: work out the wanted sequence of heads
// and rows, drop widgets that are no longer in it, and refill the layout if the sequence differs.
void VariantsEditor::syncTable()
{
    const QStringList &active = _state.active();
    _tableStepNumber->setText(_state.useB() ? QStringLiteral("3") : QStringLiteral("2"));
    _emptyHint->setVisible(active.isEmpty());
    _tableBox->setVisible(!active.isEmpty());

    // The bulk filter offers the axis-A values while there are two or more.
    const QStringList &valuesA = _state.values(VariantAxis::A);
    const bool filterShown = valuesA.size() >= 2;
    _bulkFilter->setVisible(filterShown);
    if (filterShown) {
        // Stands for the entry for all variants: it has no data, which toString turns into an
        // empty string, so the two lists compare equal while the values are unchanged.
        QStringList wanted{QString()};
        wanted += valuesA;
        QStringList have;
        for (int i = 0; i < _bulkFilter->count(); ++i)
            have << _bulkFilter->itemData(i).toString();
        if (have != wanted) {
            _bulkFilter->clear();
            _bulkFilter->addItem(QStringLiteral("ທຸກແບບ"));
            for (const QString &a : valuesA)
                _bulkFilter->addItem(QStringLiteral("ສະເພາະ ") + a, a);
        }
        const int at = _state.bulkFilter ? _bulkFilter->findData(*_state.bulkFilter) : 0;
        _bulkFilter->setCurrentIndex(at < 0 ? 0 : at);
    }
    setTextIfOther(_bulkStock, _state.bulkStock);
    setTextIfOther(_bulkPrice, _state.bulkPrice);
    _wholesaleHead->setVisible(_state.showWholesale());

    // The wanted sequence of heads and rows; widgets are made or dropped only as they come
    // or go.
    const bool grouped = _state.grouped();
    QList<QWidget *> sequence;
    sequence.reserve(active.size() + valuesA.size());
    QSet<QString> liveKeys;
    QSet<QString> liveHeads;
    QString lastA;
    bool haveLast = false;
    // Rows S/black, S/white, M/black give head S, two rows, head M, one row. A head is placed when
    // the first-axis value differs from the last one headed, so rows of one value have to stand
    // together in `active`. Extra rows get no head, and haveLast lets the first value get one even
    // if it is empty.
    for (const QString &key : active) {
        const core::VariantRow *r = _state.row(key);
        if (grouped && !_state.isExtra(key) && (!haveLast || r->a() != lastA)) {
            lastA = r->a();
            haveLast = true;
            QLabel *head = _headByA.value(lastA);
            if (!head) {
                head = roleLabel(QString(), "groupHead", _tableBox);
                head->setObjectName(QStringLiteral("vhead-") + lastA);
                _headByA.insert(lastA, head);
            }
            const QString text = _state.groupHeadText(lastA);
            if (head->text() != text)
                head->setText(text);
            liveHeads.insert(lastA);
            sequence << head;
        }
        VariantTableRow *row = _rowByKey.value(key);
        if (!row) {
            row = new VariantTableRow(this, key, _tableBox);
            _rowByKey.insert(key, row);
        }
        row->sync();
        liveKeys.insert(key);
        sequence << row;
    }
    for (auto it = _rowByKey.begin(); it != _rowByKey.end();) {
        if (!liveKeys.contains(it.key())) {
            dropLater(it.value());
            it = _rowByKey.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _headByA.begin(); it != _headByA.end();) {
        if (!liveHeads.contains(it.key())) {
            dropLater(it.value());
            it = _headByA.erase(it);
        } else {
            ++it;
        }
    }
    // A dropped or new widget makes the sequences differ, so the layout is refilled before a
    // dropped widget is really deleted. If the widgets and their order are the same, the layout is
    // not touched.
    if (sequence != _rowSequence) {
        // Deletes the layout items and not the widgets, which belong to _tableBox.
        while (_rowsLayout->count() > 0)
            delete _rowsLayout->takeAt(0);
        for (QWidget *w : std::as_const(sequence)) {
            _rowsLayout->addWidget(w);
            // A widget added to a parent already on screen stays hidden until it is shown.
            w->show();
        }
        _rowSequence = sequence;
    }
    syncCounts();
}

void VariantsEditor::syncCounts()
{
    const QString summary = _state.summaryText();
    if (_summary->text() != summary)
        _summary->setText(summary);
    _showWholesale->setVisible(!_state.showWholesale());
    const int restorable = _state.restorableCount();
    _restore->setVisible(restorable > 0);
    _restore->setText(QStringLiteral("ຄືນແຖວທີ່ລົບ (%1)").arg(restorable));
}

void VariantsEditor::rowStockTyped(const QString &key)
{
    // A keystroke touches only the summary, the row's group head and its minus button: the
    // rest of the table cannot change with one stock entry.
    _summary->setText(_state.summaryText());
    if (const core::VariantRow *r = _state.row(key)) {
        // The table may have no head for this row, as when it is not grouped or the row is an
        // extra one, hence the test.
        if (QLabel *head = _headByA.value(r->a()); head && _state.grouped())
            head->setText(_state.groupHeadText(r->a()));
    }
    if (VariantTableRow *row = _rowByKey.value(key))
        row->syncMinus();
    emitVariants();
}

void VariantsEditor::rowChanged()
{
    emitVariants();
}

// For changes that can alter which chips or rows exist, or what they show. The widgets are brought
// into line first, so they match the state when a callback runs.
void VariantsEditor::changed()
{
    rebuild();
    emitVariants();
}

// Reports the axis names first if they are due, then the variants. The list is taken before either
// callback, so whatever the axes callback does, the variants passed on are those of this moment.
void VariantsEditor::emitVariants()
{
    const QList<core::FormVariant> list = _state.variants();
    if (_state.takeAxesReportDue())
        emitAxes();
    // The copy keeps the function alive while it runs, even if the call leads to _onVariants being
    // replaced or destroyed.
    const VariantsCallback cb = _onVariants;
    if (cb)
        cb(list);
}

void VariantsEditor::emitAxes()
{
    _state.takeAxesReportDue(); // the names are reported now
    const AxesCallback cb = _onAxes;
    if (cb)
        cb(_state.axes());
}

void VariantsEditor::addTyped(Group &g)
{
    const QString text = g.input->text();
    // Cleared before the result is known, so the field is empty also when addValues returns false
    // and nothing is rebuilt or reported.
    g.input->clear();
    if (_state.addValues(g.axis, text))
        changed();
}

void VariantsEditor::applyPreset(VariantAxis axis, int index)
{
    // A preset can fill in a name, add values, do both or neither. The names are reported first;
    // added values call for changed(), a name alone for a rebuild, and with neither nothing
    // happens.
    const core::VariantsEditorState::PresetResult r = _state.applyPreset(axis, index);
    if (r.nameFilled)
        emitAxes();
    if (r.valuesAdded)
        changed();
    else if (r.nameFilled)
        rebuild();
}

// Removes a value at once if its rows hold no stock, else after a question. For example, 2 rows
// with 5 in stock between them open the dialog with those two numbers, while a total of 0 goes
// straight to remove().
void VariantsEditor::requestRemoveValue(VariantAxis axis, const QString &value)
{
    const core::VariantsEditorState::Impact impact = _state.removalImpact(axis, value);
    // Copies the axis and the value, because the dialog answers after this method has returned and
    // the reference it was given may be gone.
    auto remove = [this, axis, value] {
        const bool groupOff = _state.removeValue(axis, value);
        changed();
        // Removing the value can switch its group off, which changes the names as well, so they
        // are reported on top of the variants.
        if (groupOff)
            emitAxes();
    };
    if (impact.stock <= 0) {
        remove();
        return;
    }
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ລົບ");
    options.actionIcon = QStringLiteral("delete_outline");
    options.closeLabel = QStringLiteral("ບໍ່ລົບ");
    options.color = AppColors::errorRed();
    ActionDialog *dialog = showActionDialog(this, QStringLiteral("delete_outline"),
            QStringLiteral("ຈະລົບ %1 ແບບ ທີ່ມີສະຕັອກລວມ %2")
                    .arg(impact.rows)
                    .arg(core::groupThousands(QString::number(impact.stock))),
            QStringLiteral("ລົບ \"%1\" ?").arg(value), options);
    // Without a dialog there is nobody to confirm, so the value stays.
    if (!dialog)
        return;
    QPointer<VariantsEditor> self(this);
    // Closing the dialog with anything but yes keeps the value; self is tested since the dialog
    // may finish when the editor is gone.
    connect(dialog, &ModalDialog::finished, this, [self, remove](bool yes) {
        if (yes && self)
            remove();
    });
}

// Opens the sheet for one row's barcode, wholesale price and deletion. `r` serves to fill the
// fields while the sheet is built; the handlers look the row up again by key, as it may be gone by
// the time they run.
void VariantsEditor::openRowSheet(const QString &key)
{
    core::VariantRow *r = _state.row(key);
    if (!r)
        return;
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("variant-row-sheet"));
    auto *layout = new QVBoxLayout(sheet->card());
    layout->addWidget(roleLabel(r->label().isEmpty() ? QStringLiteral("ແບບ") : r->label(),
            "dialogTitle", sheet->card()));
    auto *barcode = new QLineEdit(r->barcode(), sheet->card());
    barcode->setObjectName(QStringLiteral("sheet-barcode"));
    layout->addWidget(labelledField(QStringLiteral("ບາໂຄດ"), barcode, sheet->card()));
    auto *wholesale = numberEntry(QStringLiteral("sheet-wholesale"), QString(), sheet->card());
    wholesale->setText(r->wholesale());
    layout->addWidget(labelledField(QStringLiteral("ລາຄາສົ່ງ (ວ່າງ=ຫຼັກ)"), wholesale, sheet->card()));
    auto *del = variantButton(
            QStringLiteral("ບໍ່ມີແບບນີ້ (ລົບແຖວ)"), "danger", sheet->card(), QStringLiteral("delete"));
    del->setObjectName(QStringLiteral("sheet-delete"));
    layout->addWidget(del);
    auto *done = variantButton(QStringLiteral("ແລ້ວ"), "primary", sheet->card());
    done->setObjectName(QStringLiteral("sheet-done"));
    layout->addWidget(done);

    QPointer<VariantsEditor> self(this);
    // Edits go into the state and out to the callback as they are typed, so closing the sheet with
    // the done button has nothing left to save. The table is not rebuilt per keystroke; it catches
    // up when the sheet finishes.
    connect(barcode, &QLineEdit::textEdited, sheet, [self, key](const QString &t) {
        if (!self)
            return;
        if (core::VariantRow *row = self->_state.row(key)) {
            row->setBarcode(t);
            self->emitVariants();
        }
    });
    connect(wholesale, &QLineEdit::textEdited, sheet, [self, key](const QString &t) {
        if (!self)
            return;
        if (core::VariantRow *row = self->_state.row(key)) {
            row->setWholesale(t);
            self->emitVariants();
        }
    });
    connect(del, &QPushButton::clicked, sheet, [self, sheet, key] {
        sheet->done(false);
        if (!self)
            return;
        self->_state.deleteRow(key);
        // The rebuild that goes with closing may run before the delete, so changed() has to come
        // after it to take the row off the table.
        self->changed();
    });
    connect(done, &QPushButton::clicked, sheet, [sheet] { sheet->done(true); });
    connect(sheet, &ModalDialog::finished, this, [self] {
        if (self)
            self->rebuild();
    });
    sheet->open(this);
}

} // namespace ui

#include "moc_variants_editor.cpp"
