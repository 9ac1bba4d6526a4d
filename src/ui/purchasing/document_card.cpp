/*
 * Builds a widget that shows one purchasing record from top to bottom and turns its buttons into
 * coroutines that ask, send or print. The constructor draws everything once from the record and
 * the model's records; a click goes through start(), which copies the flows and the record, closes
 * the sheet if there is one and spawns runCardAction(). That function picks a confirmation, a
 * reason form, another form or a print. The coroutines take their arguments by value, since the
 * card may be gone while they wait, and they start by checking alive().
 */
#include "ui/purchasing/document_card.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "data/store/pos_repository.h"
#include "docs/purchasing_pdf.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/widgets/step_bar.h"
#include "ui/kit/theme/style_role.h"
#include "ui/purchasing/purchase_dialogs.h"
#include "ui/purchasing/purchase_forms_ui.h"
#include "ui/purchasing/purchasing_kit.h"
#include "ui/purchasing/purchasing_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace ui {

using base::Json;
using core::purchasing::CardAct;

namespace {

// Object names of the entries, for tests and accessibility.
QString cardActName(CardAct act)
{
    // Indexed by the value of the act, so the order here must follow CardAct: value 0 gives
    // "card_approve", value 3 "card_pay". An act added to the enum needs its name at the same
    // place, else names shift or the read runs past the 21 entries.
    static const char *const names[] = {"approve", "receive", "invoice", "pay", "refund", "credit", "reconcile",
                                        "dispatch", "receiveTransfer", "print", "editDraft", "returnGoods",
                                        "editSupplier", "cancelTransfer", "returnTransfer", "lossTransfer",
                                        "closePo", "reverse", "reversePayment", "reverseRefund", "archiveSupplier"};
    return QStringLiteral("card_") + QLatin1String(names[int(act)]);
}

kit::Tone cardTone(core::purchasing::CardTone tone)
{
    using core::purchasing::CardTone;
    switch (tone) {
    case CardTone::Muted:
        return kit::Tone::Muted;
    case CardTone::Red:
        return kit::Tone::Error;
    case CardTone::Green:
        return kit::Tone::Success;
    case CardTone::Strong:
        return kit::Tone::Strong;
    case CardTone::Total:
        return kit::Tone::Title;
    case CardTone::Normal:
        break;
    }
    return kit::Tone::Body;
}

QFrame *cardDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The body that the confirmed and the reasoned commands start from. The revision is the one in the
// record passed in, not the model's current one, so the command names the state the user was
// looking at.
Json idAndRevision(const Json &r)
{
    return Json{{"id", core::purchasing::text(r, "id").toStdString()}, {"revision", core::purchasing::asLoaded(r, "revision")}};
}

} // namespace

// Widgets appear in the order they are added to the column: header, step bar, lead lines, item
// rows, figures, the warehouse button, the actions. Model, clock and repo may each be missing; the
// lines below then use an empty value or 0 in their place.
DocumentCard::DocumentCard(PurchasingFlows flows, Json record, bool canWrite, std::function<void()> close,
                           QWidget *parent)
    : QWidget(parent), _flows(std::move(flows)), _record(std::move(record)), _close(std::move(close))
{
    using namespace core::purchasing;
    setObjectName(QStringLiteral("documentCard"));
    const Records empty;
    // Without a model the reference is bound to `empty`, so the calls below need no check of their
    // own; `empty` has to live as long as `records`.
    const Records &records = _flows.model ? _flows.model->records() : empty;
    const QString kind = text(_record, "kind");
    const qint64 now = _flows.clock ? _flows.clock->nowMs() : 0;
    auto *column = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    if (kind != QLatin1String("supplier") && kind != QLatin1String("warehouse")) {
        // A kind that has no label is shown as its raw text rather than left blank.
        auto *kindText = new kit::LaoLabel(core::purchasing::kindLabel(kind).value_or(kind), kit::Tone::Caption);
        kindText->setObjectName(QStringLiteral("cardKind"));
        names->addWidget(kindText);
    }
    auto *title = new kit::LaoLabel(cardTitle(_record), kit::Tone::Strong);
    title->setObjectName(QStringLiteral("cardTitle"));
    names->addWidget(title);
    if (const std::optional<QString> ref = referenceLine(_record)) {
        auto *line = new kit::LaoLabel(*ref, kit::Tone::Caption);
        line->setObjectName(QStringLiteral("cardReference"));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        names->addWidget(line);
    }
    header->addLayout(names, 1);
    if (const std::optional<StatusLook> look = records.statusPill(_record, now)) {
        QLabel *p = purchasing::pill(look->label, look->tone, look->icon);
        p->setObjectName(QStringLiteral("cardStatus"));
        header->addWidget(p, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    if (showsFlow(_record)) {
        std::vector<kit::StepBar::Step> steps;
        for (const FlowStep &s : flowSteps(_record, records))
            steps.push_back({s.label, s.state});
        column->addWidget(new kit::StepBar(std::move(steps)));
    }
    const std::optional<QString> deviceWarehouse =
            _flows.repo ? records.deviceWarehouse(_flows.repo->stockDeviceId()) : std::nullopt;
    // The branch documents are read only for a warehouse; other kinds hand leadLines() an empty
    // list and skip the store.
    const std::vector<Json> branches = _flows.repo && kind == QLatin1String("warehouse")
            ? _flows.repo->documents().docs(QStringLiteral("branches"))
            : std::vector<Json>{};
    // Runs on over both groups of lines so the object names stay distinct: with two lead lines,
    // cardLine_0 and cardLine_1, the first figure is cardLine_2. The item rows count separately in
    // `i`.
    int n = 0;
    auto addLine = [&](const CardLine &l) {
        if (l.tone == CardTone::Total)
            column->addWidget(cardDivider());
        auto *label = new kit::LaoLabel(l.text, cardTone(l.tone));
        label->setObjectName(QStringLiteral("cardLine_") + QString::number(n++));
        if (l.tone == CardTone::Total)
            label->setAlignment(Qt::AlignRight);
        column->addWidget(label);
    };
    for (const CardLine &l : leadLines(_record, deviceWarehouse, branches))
        addLine(l);
    int i = 0;
    for (const LineRow &row : lineRows(_record, _flows.currency)) {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("cardRow_") + QString::number(i++));
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 4, 0, 4);
        // From here to the end of the loop body this name hides the function text(), so a field of
        // the record cannot be read with it in here.
        auto *text = new QVBoxLayout;
        text->addWidget(new kit::LaoLabel(row.title, kit::Tone::Strong));
        text->addWidget(new kit::LaoLabel(row.detail, kit::Tone::Caption));
        h->addLayout(text, 1);
        if (row.amount)
            h->addWidget(new kit::LaoLabel(*row.amount, kit::Tone::Strong));
        column->addWidget(w);
    }
    for (const CardLine &l : figureLines(_record, records, now, _flows.currency))
        addLine(l);

    if (kind == QLatin1String("warehouse")) {
        const DeviceWarehouseButton b = deviceWarehouseButton(_record, deviceWarehouse, canWrite);
        auto *bind = kit::makeButton(kit::ButtonKind::Primary, b.label, this);
        bind->setObjectName(QStringLiteral("cardDeviceWarehouse"));
        bind->setEnabled(b.enabled);
        column->addWidget(bind);
        connect(bind, &QPushButton::clicked, this, [this] {
            if (!_flows.repo)
                return;
            // The device id is read at the click, not when the card was built. This body has no
            // revision, unlike those from idAndRevision().
            Json body{{"deviceId", _flows.repo->stockDeviceId().toStdString()},
                      {"warehouseId", text(_record, "id").toStdString()}};
            base::spawn(confirmCommand(_flows, deviceWarehouseQuestion(_record), QStringLiteral("inventory.device"), std::move(body)),
                        QStringLiteral("purchasing device warehouse"));
        });
    }

    const CardActions actions = cardActions(_record, canWrite);
    if (!actions.main.empty() || !actions.menu.empty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const CardAction &a : actions.main) {
            auto *button = kit::makeButton(kit::ButtonKind::Primary, a.label, this);
            button->setObjectName(cardActName(a.act));
            button->setEnabled(a.enabled);
            // The act is captured by value because `a` belongs to the loop; with `this` as context
            // the connection ends with the card.
            connect(button, &QPushButton::clicked, this, [this, act = a.act] { start(act); });
            row->addWidget(button);
        }
        row->addStretch(1);
        if (!actions.menu.empty()) {
            auto *more = new QToolButton(this);
            more->setObjectName(QStringLiteral("cardMore"));
            more->setToolTip(QStringLiteral("ເພີ່ມເຕີມ"));
            more->setText(QStringLiteral("⋮"));
            more->setPopupMode(QToolButton::InstantPopup);
            // setMenu() does not take ownership, so the menu is made a child of the button and
            // goes with it.
            auto *menu = new QMenu(more);
            for (const CardAction &a : actions.menu) {
                QAction *entry = nullptr;
                if (a.danger) {
                    // A menu draws every entry in one colour: a dangerous one is a red button
                    // of its own that triggers the entry and closes the menu.
                    auto *red = new QWidgetAction(menu);
                    auto *button = new QPushButton(a.label, menu);
                    button->setObjectName(cardActName(a.act) + QStringLiteral("Button"));
                    button->setFlat(true);
                    kit::setRole(button, QStringLiteral("dangerMenuEntry"));
                    button->setEnabled(a.enabled);
                    red->setDefaultWidget(button);
                    red->setText(a.label);
                    // Slots run in the order they were connected, so the entry is triggered, and
                    // start() with it, before the menu closes. A disabled entry ignores trigger().
                    connect(button, &QPushButton::clicked, red, &QAction::trigger);
                    connect(button, &QPushButton::clicked, menu, &QMenu::close);
                    menu->addAction(red);
                    entry = red;
                } else {
                    entry = menu->addAction(a.label);
                }
                // Name, state and handler are set on the action in both cases, so a red entry and
                // a plain one behave alike from here on.
                entry->setObjectName(cardActName(a.act));
                entry->setEnabled(a.enabled);
                entry->setProperty("danger", a.danger);
                connect(entry, &QAction::triggered, this, [this, act = a.act] { start(act); });
            }
            more->setMenu(menu);
            row->addWidget(more);
        }
        column->addLayout(row);
    }
}

void DocumentCard::start(CardAct act)
{
    // The sheet (and this card with it) goes first; the step runs on copies.
    PurchasingFlows flows = _flows;
    Json record = _record;
    if (_close)
        _close();
    // Only the locals and the parameter are used from here, since closing may have taken the card
    // and its members away.
    base::spawn(runCardAction(std::move(flows), std::move(record), act), QStringLiteral("purchasing card action"));
}

QCoro::Task<> openDocument(PurchasingFlows f, Json record)
{
    // Guards the uses of f.screen and f.model below, which have no check of their own.
    if (!f.alive())
        co_return;
    const bool wide = purchasing::wide(f.screen->window());
    auto *dialog = new ModalDialog(wide ? ModalDialog::Placement::Center : ModalDialog::Placement::Bottom);
    dialog->setObjectName(QStringLiteral("documentSheet"));
    // 640 for the content plus the layout's margins of 8 on the left and 8 on the right: 656.
    if (wide)
        dialog->setMaxCardWidth(640 + 16);
    else
        dialog->setMaxCardHeightRatio(0.85);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(8, 8, 8, 8);
    // The callback lets an action of the card close its own dialog; the raw pointer holds because
    // the card lives inside that dialog.
    auto *card = new DocumentCard(f, std::move(record), f.model->canWrite(), [dialog] { dialog->done(false); });
    if (wide)
        card->setMaximumHeight(720);
    layout->addWidget(dialog->setScrollBody(card, QStringLiteral("documentSheetBody")));
    auto shown = dialogValue<bool>(dialog, f.screen.data(), [](const ModalDialog &, bool) { return std::optional(true); });
    co_await shown;
}

QCoro::Task<> confirmCommand(PurchasingFlows f, QString message, QString action, Json body)
{
    if (!f.alive())
        co_return;
    auto *dialog = new purchasing::PurchaseDialog(message);
    dialog->setObjectName(QStringLiteral("purchaseConfirmDialog"));
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    auto *yes = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຢືນຢັນ"), dialog->card());
    yes->setObjectName(QStringLiteral("purchaseConfirm"));
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(yes);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
    // Yes gives true and goes on; "ຍົກເລີກ", which ends the dialog with false, maps to nullopt and
    // nothing is sent.
    auto shown = dialogValue<bool>(dialog, f.screen.data(),
                                   [](const purchasing::PurchaseDialog &, bool ok) { return ok ? std::optional(true) : std::nullopt; });
    const std::optional<bool> confirmed = co_await shown;
    // alive() is asked again because the screen may have gone while the question stood open.
    if (!confirmed || !f.alive())
        co_return;
    auto posting = f.model->post(std::move(action), std::move(body));
    co_await posting;
}

QCoro::Task<> reverseWithReason(PurchasingFlows f, Json record, QString title, QString action)
{
    if (!f.alive())
        co_return;
    core::purchasing::FormSpec spec;
    // The key must be the same here, in the field label and in the at() below, which throws if the
    // form's values lack it.
    spec.keys << QStringLiteral("reason");
    auto asking = purchasing::form(f.screen.data(), std::move(title), std::move(spec), {{QStringLiteral("reason"), QStringLiteral("ເຫດຜົນ")}});
    const std::optional<std::map<QString, QString>> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    Json body = idAndRevision(record);
    body["reason"] = values->at(QStringLiteral("reason")).toStdString();
    auto posting = f.model->post(std::move(action), std::move(body));
    co_await posting;
}

QCoro::Task<> printRecord(PurchasingFlows f, Json record)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    // Spans the reading, the building of the PDF and the printing, so a failure in any of these
    // steps reaches the message bar instead of leaving the coroutine.
    try {
        const Json shop = f.repo ? f.repo->documents().shopConfig() : Json::object();
        Json supplier = Json::object();
        for (const Record &s : f.model->records().of(QStringLiteral("supplier")))
            if (text(s, "id") == text(record, "supplierId"))
                supplier = s;
        // The texts go into a copy; the job name below is still made from the untouched record.
        Json copy = record;
        copy["shopName"] = text(shop, "shopName").toStdString();
        copy["shopAddress"] = text(shop, "shopAddress").toStdString();
        copy["shopPhone"] = text(shop, "shopPhone").toStdString();
        copy["supplierAddress"] = text(supplier, "address").toStdString();
        copy["supplierPhone"] = text(supplier, "phone").toStdString();
        // Copied as it is, without a conversion to text, and only when the supplier has it, so
        // that a creditDays already in the record is otherwise kept.
        if (supplier.contains("creditDays"))
            copy["creditDays"] = supplier["creditDays"];
        if (text(record, "kind") == QLatin1String("transfer")) {
            copy["fromName"] = f.model->records().warehouseName(text(record, "fromId")).toStdString();
            copy["toName"] = f.model->records().warehouseName(text(record, "toId")).toStdString();
        }
        QString status;
        // A status that is not a string is looked up by its JSON text, so true becomes "true" and
        // 2 becomes "2". A missing or null status leaves the text empty.
        if (record.contains("status") && !record["status"].is_null())
            status = statusLook(record["status"].is_string() ? text(record, "status")
                                                             : QString::fromStdString(record["status"].dump()))
                             .label;
        const QString title = kindLabel(text(record, "kind")).value_or(QString());
        core::PageDocument doc = docs::buildPurchasingPdf(copy, status, title, f.currency);
        // Thrown into the handler below, so a missing print function is reported in the same way
        // as a failed print.
        if (!f.print)
            throw base::Error(QStringLiteral("ບໍ່ມີເຄື່ອງພິມເອກະສານ"));
        auto printing = f.print(std::move(doc), printJobName(record));
        co_await printing;
    } catch (const base::Error &e) {
        showMessageBar(f.screen, e.message(), MessageKind::Error);
    } catch (const std::exception &e) {
        showMessageBar(f.screen, QString::fromUtf8(e.what()), MessageKind::Error);
    }
}

// Settles the act in three steps, and the first that fits wins: a command that needs a yes, a
// command that needs a reason, then a form or a print chosen by the switch. An act for which
// confirmedCommand() or reasonedCommand() returns a command never reaches the switch.
QCoro::Task<> runCardAction(PurchasingFlows f, Json record, CardAct act)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    if (const std::optional<CardCommand> c = confirmedCommand(record, act)) {
        auto t = confirmCommand(f, c->text, c->action, idAndRevision(record));
        co_await t;
        co_return;
    }
    if (const std::optional<CardCommand> c = reasonedCommand(record, act)) {
        auto t = reverseWithReason(f, record, c->text, c->action);
        co_await t;
        co_return;
    }
    // The lambda is no coroutine: it runs at once and hands back the chosen task, so one co_await
    // below serves all cases. Its captures by reference hold because this coroutine's frame lives
    // until the step is done.
    QCoro::Task<> step = [&]() -> QCoro::Task<> {
        switch (act) {
        case CardAct::Receive:
            return receiveOrder(f, record);
        case CardAct::Invoice:
            return invoiceReceipt(f, record);
        case CardAct::Pay:
            return payInvoice(f, record);
        case CardAct::Refund:
            return refundInvoice(f, record);
        case CardAct::Credit:
            return creditReturn(f, record);
        case CardAct::Reconcile:
            return reconcileBalance(f, record);
        case CardAct::ReceiveTransfer:
            // One form serves three acts, told apart by its flags: false for ReceiveTransfer, true
            // for ReturnTransfer, false and a further true for LossTransfer.
            return receiveTransfer(f, record, false);
        case CardAct::ReturnTransfer:
            return receiveTransfer(f, record, true);
        case CardAct::LossTransfer:
            return receiveTransfer(f, record, false, true);
        case CardAct::ReturnGoods:
            return returnGoods(f, record);
        case CardAct::EditSupplier:
            return editSupplier(f, record);
        case CardAct::EditDraft:
            return purchaseOrderForm(f.screen, f.model, f.repo, text(record, "id"), std::nullopt);
        // Also the end for any act that has neither a command nor a case above: it prints.
        case CardAct::Print:
        default:
            return printRecord(f, record);
        }
    }();
    co_await step;
}

} // namespace ui

#include "moc_document_card.cpp"
