/*
 * Shows the documents and the suppliers of the purchasing model and turns clicks on them into
 * forms, cards and commands. The constructors build the parts that last, such as search field and
 * buttons; the record area stays empty until redraw() reads the model and builds it anew. The
 * query, the chosen group and the selected supplier live in the model, so a click or a keystroke
 * writes there first and then asks for a redraw. Clicks that open something start a coroutine
 * through base::spawn with a copy of the flows. A redraw asked for from inside the record area is
 * queued, because it replaces the widget that asked.
 */
#include "ui/purchasing/tab_views.h"

#include "base/async.h"
#include "base/clock.h"
#include "core/purchasing/purchasing_lists.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/purchasing/document_card.h"
#include "ui/purchasing/purchase_forms_ui.h"
#include "ui/purchasing/purchasing_kit.h"
#include "ui/purchasing/purchasing_model.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

using base::Json;

namespace {

// The label has no parent yet; the layout that takes it hands it to the widget it lays out, so a
// caller must add it to one.
kit::LaoLabel *centredNote(const QString &text, const QString &name)
{
    auto *note = new kit::LaoLabel(text, kit::Tone::Muted);
    note->setObjectName(name);
    note->setAlignment(Qt::AlignCenter);
    return note;
}

// Without a clock the time is 0, so pills, supplier cards and the ledger are still worked out, but
// against time 0 instead of the present.
qint64 viewNow(const PurchasingFlows &f)
{
    return f.clock ? f.clock->nowMs() : 0;
}

// A flat button holding a row's widgets; a tap runs `onTap`.
QPushButton *tapRow(const QString &name)
{
    auto *row = new QPushButton;
    row->setObjectName(name);
    row->setFlat(true);
    // A QPushButton takes its size hint from its own text and icon and not from a layout put
    // inside it. These rows have no text, so without this minimum they would come out too flat for
    // the badge and the lines they hold.
    row->setMinimumHeight(56);
    return row;
}

} // namespace

QLineEdit *purchasingSearchField(PurchasingFlows flows, const QString &hint, PurchasingTabView *view)
{
    // The query is put in by the constructor, before textChanged is connected below. Filling it in
    // later would call redraw() while the view's own constructor is still running and the widgets
    // that redraw() writes to do not exist yet.
    auto *field = new QLineEdit(flows.model ? flows.model->query() : QString(), view);
    field->setObjectName(QStringLiteral("purchasingSearch"));
    field->setPlaceholderText(hint);
    field->addAction(materialIcon(QStringLiteral("search"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    kit::nameInput(field, hint);
    // The view is the context object, so the connection ends with the view. The redraw can run at
    // once here, since the field stands outside the part that redraw() replaces.
    QObject::connect(field, &QLineEdit::textChanged, view, [flows, view](const QString &text) {
        if (!flows.model)
            return;
        flows.model->setQuery(text);
        view->redraw();
    });
    return field;
}

// Texts, icon, colour and strike-through are decided by core::purchasing::docRow; this function
// lays them out as badge, text column and right-hand column. The status pill is the exception: it
// comes from the model's records and the current time. The row is returned without a parent, for
// the caller's layout to take.
QWidget *documentRow(PurchasingFlows flows, const Json &doc, bool showSupplier)
{
    const core::purchasing::DocRowLook look =
            core::purchasing::docRow(doc, showSupplier, flows.currency);
    QPushButton *row = tapRow(QStringLiteral("docRow_") + core::purchasing::text(doc, "id"));
    auto *h = new QHBoxLayout(row);
    // A document without a colour of its own gets the muted text colour. fromRgb ignores the alpha
    // byte, so the colour comes out opaque.
    const QColor color = look.color ? QColor::fromRgb(*look.color) : AppColors::textMuted();
    h->addWidget(purchasing::tintedBadge(look.icon, color, row));
    auto *middle = new QVBoxLayout;
    auto *title = new kit::LaoLabel(look.title, kit::Tone::Strong);
    title->setObjectName(QStringLiteral("docRowTitle"));
    QFont f = title->font();
    f.setStrikeOut(look.struck);
    title->setFont(f);
    middle->addWidget(title);
    if (!look.subline.isEmpty()) {
        auto *sub = new kit::LaoLabel(look.subline, kit::Tone::Caption);
        sub->setObjectName(QStringLiteral("docRowSub"));
        middle->addWidget(sub);
    }
    // The stretch of 1 gives the spare width to the texts, which keeps the amount and the pill at
    // the right edge whatever the length of the title.
    h->addLayout(middle, 1);
    auto *right = new QVBoxLayout;
    if (look.amount) {
        auto *amount = new kit::LaoLabel(*look.amount, kit::Tone::Strong);
        amount->setObjectName(QStringLiteral("docRowAmount"));
        amount->setAlignment(Qt::AlignRight);
        right->addWidget(amount);
    }
    // The pill needs the records, so without a model the row is drawn with its amount and no pill.
    // A document for which statusPill gives nothing has none either.
    if (flows.model)
        if (const auto pill = flows.model->records().statusPill(doc, viewNow(flows))) {
            QLabel *p = purchasing::pill(pill->label, pill->tone, pill->icon);
            p->setObjectName(QStringLiteral("docRowPill"));
            right->addWidget(p, 0, Qt::AlignRight);
        }
    h->addLayout(right);
    // The handler holds its own copies of the flows and the document. A tap therefore opens the
    // record as it was when the row was drawn, and the connection goes away with the row at the
    // next redraw.
    QObject::connect(row, &QPushButton::clicked, row, [flows, doc] {
        base::spawn(openDocument(flows, doc), QStringLiteral("purchasing: open document"));
    });
    return row;
}

// --- documents ----------------------------------------------------------------------------

DocsView::DocsView(PurchasingFlows flows, QWidget *parent) : PurchasingTabView(parent), _flows(std::move(flows))
{
    // The search field, the order button and the chips are made once, here. If redraw() rebuilt
    // them too, each typed letter would destroy the field being typed in, and a chip would be
    // deleted while its own click is handled.
    setObjectName(QStringLiteral("docsView"));
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    _search = purchasingSearchField(_flows, QStringLiteral("ຄົ້ນຫາ"), this);
    row->addWidget(_search, 1);
    _newOrder = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ສັ່ງຊື້"), top);
    _newOrder->setObjectName(QStringLiteral("docsNewOrder"));
    row->addWidget(_newOrder);
    connect(_newOrder, &QPushButton::clicked, this, [this] {
        // The last argument is the supplier's id. This button starts an order with no supplier
        // chosen, while the order button of a ledger passes its own.
        base::spawn(purchaseOrderForm(_flows.screen, _flows.model, _flows.repo, std::nullopt, std::nullopt),
                    QStringLiteral("purchasing: new order"));
    });
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chips = new QWidget;
    auto *chipRow = new QHBoxLayout(_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const core::purchasing::GroupChip &c : core::purchasing::groupChips()) {
        // The object name is more than a label for lookups: redraw() compares it with the model's
        // group to find the chip to mark, so the prefix has to be the same in both places.
        QPushButton *chip = kit::makeChip(QStringLiteral("docsGroup_") + c.key, c.label, _chips);
        chipRow->addWidget(chip);
        // The key is copied into the handler because c refers to an element of a list that need
        // not outlive the loop. Without a model the group stays as it was, and redraw() then
        // returns without doing anything.
        connect(chip, &QPushButton::clicked, this, [this, key = c.key] {
            if (_flows.model)
                _flows.model->setGroup(key);
            redraw();
        });
    }
    chipRow->addStretch(1);
    chipScroll->setWidget(_chips);
    // The height is read after the chips are in the row, as the hint of an empty row would be too
    // low. A row with a hint of 36 gets a strip of 44, and the fixed height keeps the strip from
    // taking room from the list.
    chipScroll->setFixedHeight(_chips->sizeHint().height() + 8);
    auto *listHolder = new QWidget;
    _list = new QVBoxLayout(listHolder);
    _list->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(purchasing::page({top, chipScroll, listHolder}, 980, this));
}

// Draws from the model alone and not from the text in the search field, so both must agree before
// the call. If the model is gone the rows already on screen are left standing.
void DocsView::redraw()
{
    if (!_flows.model)
        return;
    const PurchasingModel &m = *_flows.model;
    _newOrder->setEnabled(core::purchasing::canStartOrder(m.records(), m.canWrite()));
    // The chip whose key equals the model's group is selected and the others are cleared in the
    // same pass, so a click needs no code to unmark the previous chip.
    for (QPushButton *chip : _chips->findChildren<QPushButton *>())
        kit::selectChip(chip, chip->objectName() == QStringLiteral("docsGroup_") + m.group());
    kit::clearLayout(_list);
    const std::vector<Json> docs = core::purchasing::listedDocuments(m.records(), m.group(), m.query());
    if (docs.empty()) {
        _list->addWidget(centredNote(core::purchasing::emptyDocumentsNote(m.query()), QStringLiteral("docsEmpty")));
        return;
    }
    auto *rows = new QWidget;
    auto *box = new QVBoxLayout(rows);
    for (size_t i = 0; i < docs.size(); ++i) {
        // Dividers go between rows and not before the first: three documents get two dividers, a
        // single one gets none.
        if (i > 0)
            box->addWidget(purchasing::divider());
        box->addWidget(documentRow(_flows, docs[i], true));
    }
    _list->addWidget(purchasing::panel(rows, 4));
}

// --- suppliers ----------------------------------------------------------------------------

SuppliersView::SuppliersView(PurchasingFlows flows, QWidget *parent) : PurchasingTabView(parent), _flows(std::move(flows))
{
    // Only the top row lasts. _body is a plain layout inside the column, so the widgets redraw()
    // puts into it become children of this view.
    setObjectName(QStringLiteral("suppliersView"));
    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    _search = purchasingSearchField(_flows, QStringLiteral("ຄົ້ນຫາຊື່ ຫຼືເບີໂທ"), this);
    top->addWidget(_search, 1);
    _add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເພີ່ມຜູ້ສະໜອງ"), this);
    _add->setObjectName(QStringLiteral("suppliersAdd"));
    top->addWidget(_add);
    connect(_add, &QPushButton::clicked, this, [this] {
        base::spawn(editSupplier(_flows, std::nullopt), QStringLiteral("purchasing: new supplier"));
    });
    column->addLayout(top);
    _body = new QVBoxLayout;
    column->addLayout(_body, 1);
}

// Redraws only when the window crosses the limit between the one-column and the two-column form.
// With the limit at 900, going from 880 to 920 redraws and going on to 1000 does not. The redraw
// is queued so that child widgets are not replaced in the middle of the resize, and it is dropped
// if the view is destroyed first.
void SuppliersView::resizeEvent(QResizeEvent *event)
{
    PurchasingTabView::resizeEvent(event);
    if (purchasing::wide(window()) != _drawnWide)
        QTimer::singleShot(0, this, &SuppliersView::redraw);
}

// Expects the model to be there: it is dereferenced without a test, and redraw() has tested it
// before calling. The scroll area comes back without a parent, for the caller's layout.
QWidget *SuppliersView::supplierList()
{
    const PurchasingModel &m = *_flows.model;
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("suppliersList"));
    auto *box = new QVBoxLayout(list);
    const std::vector<Json> suppliers = core::purchasing::listedSuppliers(m.records(), m.query());
    if (suppliers.empty())
        box->addWidget(centredNote(core::purchasing::emptySuppliersNote(m.query()), QStringLiteral("suppliersEmpty")));
    for (const Json &s : suppliers) {
        const core::purchasing::SupplierCardLook look =
                core::purchasing::supplierCard(m.records(), s, viewNow(_flows), _flows.currency);
        const QString id = core::purchasing::text(s, "id");
        QPushButton *card = tapRow(QStringLiteral("supplierCard_") + id);
        kit::setState(card, "selected", m.selectedSupplier() == id);
        auto *h = new QHBoxLayout(card);
        auto *initial = new kit::LaoLabel(look.initial, kit::Tone::Strong);
        initial->setFixedSize(36, 36);
        initial->setAlignment(Qt::AlignCenter);
        kit::setRole(initial, QStringLiteral("pillOrange"));
        h->addWidget(initial);
        auto *middle = new QVBoxLayout;
        middle->addWidget(new kit::LaoLabel(look.name, look.archived ? kit::Tone::Muted : kit::Tone::Strong));
        middle->addWidget(new kit::LaoLabel(look.subline, kit::Tone::Caption));
        auto *badges = new QHBoxLayout;
        if (look.overdue)
            badges->addWidget(purchasing::pill(QStringLiteral("ເກີນກຳນົດ"), core::purchasing::Tone::Red));
        if (look.archived)
            badges->addWidget(purchasing::pill(QStringLiteral("ປິດໃຊ້ງານ"), core::purchasing::Tone::Grey));
        badges->addStretch(1);
        middle->addLayout(badges);
        h->addLayout(middle, 1);
        auto *right = new QVBoxLayout;
        // A debt of 0 is muted; any other amount is in the error tone when overdue and strong when
        // not. The caption for money owed below appears only above 0, so a negative amount is
        // shown without it.
        auto *debt = new kit::LaoLabel(look.debtText, look.debt == 0 ? kit::Tone::Muted
                                                                    : (look.overdue ? kit::Tone::Error : kit::Tone::Strong));
        debt->setObjectName(QStringLiteral("supplierDebt"));
        right->addWidget(debt, 0, Qt::AlignRight);
        if (look.debt > 0)
            right->addWidget(new kit::LaoLabel(QStringLiteral("ຕິດໜີ້"), kit::Tone::Caption), 0, Qt::AlignRight);
        h->addLayout(right);
        connect(card, &QPushButton::clicked, this, [this, id] {
            if (_flows.model)
                _flows.model->setSelectedSupplier(id);
            // redraw() clears _body, and this card with it. Queuing the call lets the card finish
            // handling its click before it is removed.
            QTimer::singleShot(0, this, &SuppliersView::redraw);
        });
        box->addWidget(card);
    }
    box->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    return scroll;
}

// Builds the page of one supplier: summary with menu and buttons, then the history. Needs the
// model, like supplierList(). What may be pressed is read from the ledger look at drawing time, so
// a change of rights or of debt shows after the next redraw. With narrow set, a button back to the
// list comes first, because the list is not beside the ledger then.
QWidget *SuppliersView::ledgerOf(const Json &supplier, bool narrow)
{
    using namespace core::purchasing;
    const PurchasingModel &m = *_flows.model;
    const LedgerLook look =
            ledger(m.records(), supplier, m.canWrite(), viewNow(_flows), _flows.currency);
    const PurchasingFlows flows = _flows;
    const QString id = text(supplier, "id");
    QList<QWidget *> parts;
    if (narrow) {
        auto *back = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຜູ້ສະໜອງທັງໝົດ"), nullptr);
        back->setObjectName(QStringLiteral("ledgerBack"));
        connect(back, &QPushButton::clicked, this, [this] {
            if (_flows.model)
                _flows.model->setSelectedSupplier(std::nullopt);
            // With no supplier selected the redraw shows the list again. It is queued because this
            // button belongs to the ledger that is about to be replaced.
            QTimer::singleShot(0, this, &SuppliersView::redraw);
        });
        parts << back;
    }
    auto *summary = new QWidget;
    auto *col = new QVBoxLayout(summary);
    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("ledgerMore"));
    more->setToolTip(QStringLiteral("ເພີ່ມເຕີມ"));
    more->setText(QStringLiteral("⋮"));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setEnabled(m.canWrite());
    // setMenu() does not take ownership of the menu, so the button is made its parent; the menu is
    // then deleted with the ledger.
    auto *menu = new QMenu(more);
    QAction *edit = menu->addAction(QStringLiteral("ແກ້ໄຂຂໍ້ມູນ"));
    edit->setObjectName(QStringLiteral("ledger_edit"));
    connect(edit, &QAction::triggered, this, [flows, supplier] {
        base::spawn(editSupplier(flows, supplier), QStringLiteral("purchasing: edit supplier"));
    });
    if (look.canArchive) {
        QAction *archive = menu->addAction(QStringLiteral("ປິດໃຊ້ງານ"));
        archive->setObjectName(QStringLiteral("ledger_archive"));
        archive->setProperty("danger", true);
        connect(archive, &QAction::triggered, this, [flows, supplier] {
            // The id and the revision are those of the record this ledger was drawn from; nothing
            // is read again at the moment of the click.
            Json body{{"id", text(supplier, "id").toStdString()}, {"revision", asLoaded(supplier, "revision")}};
            base::spawn(confirmCommand(flows, kArchiveQuestion, QStringLiteral("supplier.archive"), std::move(body)),
                        QStringLiteral("purchasing: archive supplier"));
        });
    }
    more->setMenu(menu);
    auto *nameRow = new QHBoxLayout;
    auto *name = new kit::LaoLabel(look.name, kit::Tone::Title);
    name->setObjectName(QStringLiteral("ledgerName"));
    nameRow->addWidget(name, 1);
    nameRow->addWidget(more);
    col->addLayout(nameRow);
    auto *info = new kit::LaoLabel(look.info, kit::Tone::Caption);
    info->setObjectName(QStringLiteral("ledgerInfo"));
    col->addWidget(info);
    col->addWidget(new kit::LaoLabel(QStringLiteral("ຕິດໜີ້ຢູ່"), kit::Tone::Muted));
    auto *debt = new kit::LaoLabel(look.debtText, look.debt > 0 ? kit::Tone::Display : kit::Tone::Success);
    debt->setObjectName(QStringLiteral("ledgerDebt"));
    col->addWidget(debt);
    if (look.firstBill) {
        auto *first = new kit::LaoLabel(*look.firstBill, look.firstBillOverdue ? kit::Tone::Error : kit::Tone::Body);
        first->setObjectName(QStringLiteral("ledgerFirstBill"));
        col->addWidget(first);
    }
    if (look.owedBack) {
        auto *back = new kit::LaoLabel(*look.owedBack, kit::Tone::Success);
        back->setObjectName(QStringLiteral("ledgerOwedBack"));
        col->addWidget(back);
    }
    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, const char *> names[] = {{"ledgerBuy", "ຊື້ເຄື່ອງ"}, {"ledgerOrder", "ສັ່ງລ່ວງໜ້າ"}, {"ledgerPay", "ຈ່າຍໜີ້"}};
    // The names, these flags and the branches in the click handler share one index: 0 buys, 1
    // orders, 2 pays. A button added or moved has to change in all three places, and the loop's
    // count and the test for the primary button with them.
    const bool enabled[] = {look.canBuy, look.canOrder, look.canPay};
    for (int i = 0; i < 3; ++i) {
        auto *b = kit::makeButton(i == 2 ? kit::ButtonKind::Primary : kit::ButtonKind::Secondary,
                                  QString::fromUtf8(names[i].second), nullptr);
        b->setObjectName(QLatin1String(names[i].first));
        b->setEnabled(enabled[i]);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [flows, id, i] {
            if (i == 0)
                base::spawn(quickPurchase(flows.screen, flows.model, flows.repo, flows.clock, id), QStringLiteral("purchasing: buy"));
            else if (i == 1)
                base::spawn(purchaseOrderForm(flows.screen, flows.model, flows.repo, std::nullopt, id),
                            QStringLiteral("purchasing: order"));
            else
                base::spawn(quickPay(flows, id), QStringLiteral("purchasing: pay"));
        });
    }
    col->addLayout(buttons);
    parts << purchasing::panel(summary);
    parts << purchasing::heading(QStringLiteral("ປະຫວັດກັບຜູ້ສະໜອງນີ້"));
    auto *history = new QWidget;
    auto *rows = new QVBoxLayout(history);
    if (look.history.empty())
        rows->addWidget(centredNote(QStringLiteral("ຍັງບໍ່ມີການຊື້ — ກົດ \"ຊື້ເຄື່ອງ\" ເພື່ອເລີ່ມ"), QStringLiteral("ledgerEmpty")));
    for (size_t i = 0; i < look.history.size(); ++i) {
        if (i > 0)
            rows->addWidget(purchasing::divider());
        // The supplier is left out of these rows, since the whole page is about that one supplier.
        rows->addWidget(documentRow(flows, look.history[i], false));
    }
    parts << purchasing::panel(history, 4);
    QScrollArea *page = purchasing::page(parts, 820);
    page->setObjectName(QStringLiteral("supplierLedger"));
    return page;
}

void SuppliersView::redraw()
{
    if (!_flows.model)
        return;
    const PurchasingModel &m = *_flows.model;
    _add->setEnabled(m.canWrite());
    kit::clearLayout(_body);
    // The selection is an id looked up in the present records. When nothing is selected, or the id
    // is no longer found, no ledger is drawn: a wide window shows the hint and a narrow one the
    // list.
    const std::optional<Json> opened = core::purchasing::supplierById(m.records(), m.selectedSupplier());
    // Remembers which form is being drawn; resizeEvent() compares the window with this to decide
    // whether another redraw is due.
    _drawnWide = purchasing::wide(window());
    if (_drawnWide) {
        auto *row = new QHBoxLayout;
        QWidget *list = supplierList();
        // The list keeps 400 and the ledger takes the rest through its stretch of 1, so widening
        // the window widens the ledger alone.
        list->setFixedWidth(400);
        row->addWidget(list);
        QFrame *divider = purchasing::divider();
        // The divider used between rows is turned into a vertical line to stand between the two
        // columns.
        divider->setFrameShape(QFrame::VLine);
        row->addWidget(divider);
        if (opened)
            row->addWidget(ledgerOf(*opened, false), 1);
        else
            row->addWidget(centredNote(QStringLiteral("ເລືອກຜູ້ສະໜອງ ເພື່ອເບິ່ງບັນຊີ"), QStringLiteral("suppliersHint")), 1);
        _body->addLayout(row);
    } else {
        _body->addWidget(opened ? ledgerOf(*opened, true) : supplierList());
    }
}

} // namespace ui

#include "moc_tab_views.cpp"
