/*
 * Runs each settlement flow as a coroutine that holds its own copy of the PurchasingFlows handles
 * and of the record it works on. A flow asks through askForm or askChoice, lets core::purchasing
 * turn the answers into a JSON body, and hands that body to PurchasingModel::post by way of
 * settlePost. The post comes after the last question, so leaving a flow midway leaves no half-done
 * command. The screen and the model are held weakly and can vanish during a wait, which is why
 * alive() is tested again before either is used.
 */
#include "ui/purchasing/settlement_flows.h"

#include "base/clock.h"
#include "core/purchasing/settlement.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/purchasing/purchase_dialogs.h"
#include "ui/purchasing/purchasing_model.h"

#include <functional>

namespace ui {

using base::Json;

namespace {

// Last step of the flows here. The liveness test is repeated because a flow may reach this point
// after several waits; onSuccess is handed on to the model and is empty for commands with nothing
// to do afterwards.
QCoro::Task<> settlePost(PurchasingFlows f, QString action, Json body, std::function<void()> onSuccess = {})
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto posting = f.model->post(std::move(action), std::move(body), std::move(onSuccess));
    co_await posting;
}

// Linear search within one kind that returns a copy of the first match, so the result does not
// depend on `records` staying around. An id that is not found gives nullopt.
std::optional<core::purchasing::Record> settleRecordById(const core::purchasing::Records &records, const QString &kind, const QString &id)
{
    using namespace core::purchasing;
    for (const Record &r : records.of(kind))
        if (text(r, "id") == id)
            return r;
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<core::purchasing::Values>> askForm(QPointer<QWidget> screen, core::purchasing::FormFields f)
{
    using namespace core::purchasing;
    auto asking = purchasing::form(screen.data(), std::move(f.title), std::move(f.spec), std::move(f.labels));
    std::optional<Values> values = co_await asking;
    // The QPointer reads null once the widget is destroyed, even if the user had filled in the
    // form. Answers are dropped then, so a caller sees the same nullopt for a cancel and for a
    // closed screen.
    if (!screen)
        co_return std::nullopt;
    co_return values;
}

QCoro::Task<std::optional<QString>> askChoice(QPointer<QWidget> screen, QString title, std::vector<core::purchasing::Choice> options)
{
    using namespace core::purchasing;
    auto asking = purchasing::choose(screen.data(), std::move(title), std::move(options));
    std::optional<QString> key = co_await asking;
    // Same rule as in askForm: a key chosen on a screen that has gone counts as no choice. The
    // model is not looked at here, so callers test alive() themselves.
    if (!screen)
        co_return std::nullopt;
    co_return key;
}

// Covers just the two weak pointers. `repo` and `clock` are plain pointers and take no part in the
// test.
bool PurchasingFlows::alive() const
{
    return screen && model;
}

// Asks in up to three rounds: the received quantities, one warehouse if any line needs a lot, then
// a lot form for each such line. Answers are gathered in `lines`, and the receipt goes out as one
// command at the end.
QCoro::Task<> receiveOrder(PurchasingFlows f, Json order)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto asking = askForm(f.screen, receiveForm(order));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    // The result is either a problem text or the lines. The text has to be ruled out first,
    // because std::get<Json> throws when the variant holds the other type.
    auto read = receivedLines(order, *values);
    if (const QString *problem = std::get_if<QString>(&read)) {
        showMessageBar(f.screen, *problem);
        co_return;
    }
    Json lines = std::get<Json>(read);
    const std::vector<QString> lotted = lottedLineIds(order, lines, lottedProducts(f.model->records()));
    std::optional<QString> warehouseId;
    // One warehouse serves the whole receipt and is asked for only when some line needs a lot.
    // Otherwise warehouseId stays empty and receiptBody gets nullopt.
    if (!lotted.empty()) {
        std::vector<Choice> warehouses;
        for (const Record &w : f.model->records().of(QStringLiteral("warehouse")))
            warehouses.push_back({text(w, "id"), text(w, "name")});
        auto choosing = askChoice(f.screen, QStringLiteral("ຄັງຮັບສິນຄ້າ"), std::move(warehouses));
        warehouseId = co_await choosing;
        if (!warehouseId || !f.alive())
            co_return;
    }
    // Iterates by reference, since the lot code and expiry are written into the lines that are
    // sent. With lines A, B and C and only B lotted, one lot form appears and A and C stay as they
    // were.
    for (Json &l : lines) {
        const QString id = text(l, "lineId");
        if (std::find(lotted.begin(), lotted.end(), id) == lotted.end())
            continue;
        auto lotAsking = askForm(f.screen, lotForm(text(orderLine(order, id), "name")));
        const std::optional<Values> lot = co_await lotAsking;
        // Cancelling here gives up the whole receipt, including lots already entered for earlier
        // lines.
        if (!lot || !f.alive())
            co_return;
        l["lotCode"] = lot->at(QStringLiteral("lotCode")).toStdString();
        l["expiry"] = lot->at(QStringLiteral("expiry")).toStdString();
    }
    // The callbacks below capture the repository pointer and a copy of the currency instead of
    // `f`, so they do not touch the screen or the model when they run.
    data::PosRepository *repo = f.repo;
    // Has to be built before the post, because receiptCostEntries reads `lines`, which is moved
    // into receiptBody right after.
    std::function<void()> writeCosts = costUpdater(
            receiptCostEntries(order, lines),
            [repo, currency = f.model->currency()](const QString &id) {
                return repo->catalogue().productById(id, currency);
            },
            [repo](const core::Product &p) { repo->catalogue().saveProduct(p); });
    auto posting = settlePost(f, QStringLiteral("receipt.create"), receiptBody(order, std::move(lines), warehouseId),
                               std::move(writeCosts));
    co_await posting;
}

QCoro::Task<> receiveTransfer(PurchasingFlows f, Json transfer, bool returning, bool loss)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    // The two flags become one mode here, and that mode picks the form, the body and the action
    // name, so the three cannot disagree.
    const TransferMode mode = transferMode(returning, loss);
    auto asking = askForm(f.screen, transferForm(transfer, mode));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    QString reason;
    // A trial build with an empty reason, made only to find a problem in the entered values before
    // a loss reason is asked for. Its body is thrown away and built again for the post, this time
    // with the reason. Outside Loss mode the reason stays empty, so both calls get the same
    // arguments.
    if (const auto early = transferBody(transfer, mode, *values, reason); std::holds_alternative<QString>(early)) {
        showMessageBar(f.screen, std::get<QString>(early));
        co_return;
    }
    if (mode == TransferMode::Loss) {
        auto reasonAsking = askForm(f.screen, lossReasonForm());
        const std::optional<Values> why = co_await reasonAsking;
        if (!why || !f.alive())
            co_return;
        reason = why->at(QStringLiteral("reason"));
    }
    auto posting = settlePost(f, transferAction(mode), std::get<Json>(transferBody(transfer, mode, *values, reason)));
    co_await posting;
}

QCoro::Task<> invoiceReceipt(PurchasingFlows f, Json receipt)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto asking = askForm(f.screen, invoiceForm(receipt, f.model->records(), f.currency));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    // The time is read after the form closes, so a form left open for ten minutes does not give
    // the body a time ten minutes old.
    auto body = invoiceBody(receipt, *values, f.clock->nowMs());
    if (const QString *problem = std::get_if<QString>(&body)) {
        showMessageBar(f.screen, *problem);
        co_return;
    }
    auto posting = settlePost(f, QStringLiteral("invoice.create"), std::get<Json>(body));
    co_await posting;
}

QCoro::Task<> payInvoice(PurchasingFlows f, Json invoice)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto asking = askForm(f.screen, payForm(invoice, f.currency));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    auto posting = settlePost(f, QStringLiteral("payment.create"), moneyBody(invoice, *values));
    co_await posting;
}

QCoro::Task<> refundInvoice(PurchasingFlows f, Json invoice)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto asking = askForm(f.screen, refundForm(invoice, f.currency));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    // Payment and refund share moneyBody with the same kind of arguments, so the action name is
    // what tells the two commands apart here.
    auto posting = settlePost(f, QStringLiteral("refund.create"), moneyBody(invoice, *values));
    co_await posting;
}

QCoro::Task<> returnGoods(PurchasingFlows f, Json receipt)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto asking = askForm(f.screen, returnForm(receipt));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    auto read = returnLines(receipt, *values);
    if (const QString *problem = std::get_if<QString>(&read)) {
        showMessageBar(f.screen, *problem);
        co_return;
    }
    Json lines = std::get<Json>(read);
    const QSet<QString> lotted = lottedProducts(f.model->records());
    // Only lines whose product is tracked by lots lead to a question; the others are sent without
    // lotId and warehouseId.
    for (Json &l : lines) {
        const Record line = receiptLine(receipt, text(l, "lineId"));
        if (!lotted.contains(text(line, "productId")))
            continue;
        // This copy supplies both the options and the lookup after the wait, so the chosen id is
        // searched in the same records it was offered from, even if the model changes meanwhile.
        const Records records = f.model->records();
        auto choosing = askChoice(f.screen, QStringLiteral("ລັອດທີ່ຄືນ: ") + text(line, "name"),
                                  returnLots(records, line, whole(l, "quantity")));
        const std::optional<QString> balanceId = co_await choosing;
        if (!balanceId || !f.alive())
            co_return;
        const std::optional<Record> balance = settleRecordById(records, QStringLiteral("balance"), *balanceId);
        if (!balance)
            co_return;
        // The choice yields the id of a balance, while the command carries a lot and a warehouse;
        // both are read from that one balance.
        l["lotId"] = text(*balance, "lotId").toStdString();
        l["warehouseId"] = text(*balance, "warehouseId").toStdString();
    }
    auto posting = settlePost(f, QStringLiteral("return.create"),
                               returnBody(receipt, values->at(QStringLiteral("reason")), std::move(lines)));
    co_await posting;
}

QCoro::Task<> creditReturn(PurchasingFlows f, Json ret)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    // Looked up before anything is asked, so a return without an invoice to credit ends with a
    // message and no form.
    const std::optional<Record> invoice = creditInvoice(f.model->records(), ret);
    if (!invoice) {
        showMessageBar(f.screen, kInvoiceFirst);
        co_return;
    }
    FormFields form;
    form.title = QStringLiteral("ບັນທຶກໃບຫຼຸດໜີ້ຈາກຜູ້ສະໜອງ");
    // This key must match the label key and the at() lookup below, which throws for a key that is
    // absent.
    form.spec.keys << QStringLiteral("number");
    form.labels[QStringLiteral("number")] = QStringLiteral("ເລກໃບຫຼຸດໜີ້");
    auto asking = askForm(f.screen, std::move(form));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    auto posting = settlePost(f, QStringLiteral("credit.create"),
                               creditBody(ret, *invoice, values->at(QStringLiteral("number"))));
    co_await posting;
}

QCoro::Task<> reconcileBalance(PurchasingFlows f, Json negative)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto choosing = askChoice(f.screen, QStringLiteral("ລັອດທີ່ຈ່າຍອອກຈິງ"), reconcileSources(f.model->records(), negative));
    const std::optional<QString> source = co_await choosing;
    if (!source || !f.alive())
        co_return;
    auto asking = askForm(f.screen, reconcileForm());
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    auto posting = settlePost(f, QStringLiteral("inventory.reconcile"), reconcileBody(negative, *source, *values));
    co_await posting;
}

QCoro::Task<> editSupplier(PurchasingFlows f, std::optional<Json> supplier)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto asking = askForm(f.screen, supplierForm(supplier));
    const std::optional<Values> values = co_await asking;
    if (!values || !f.alive())
        co_return;
    // Whether a supplier was given decides the action, and the same optional goes to supplierBody,
    // so name and body follow one condition.
    auto posting = settlePost(f, supplier ? QStringLiteral("supplier.update") : QStringLiteral("supplier.create"),
                              supplierBody(*values, supplier));
    co_await posting;
}

QCoro::Task<> quickPay(PurchasingFlows f, std::optional<QString> supplierId)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    const std::vector<Record> bills = billsToPay(f.model->records(), supplierId);
    if (bills.empty()) {
        showMessageBar(f.screen, kNothingOwed);
        co_return;
    }
    // The first bill is the default, so a single bill goes straight to its payment form. With
    // three bills the choice comes first and the matching one replaces the default.
    Json chosen = bills.front();
    if (bills.size() > 1) {
        auto choosing = askChoice(f.screen, QStringLiteral("ຈ່າຍບິນໃດ?"),
                billChoices(bills, f.clock->nowMs(), f.currency));
        const std::optional<QString> id = co_await choosing;
        if (!id || !f.alive())
            co_return;
        for (const Record &b : bills)
            if (text(b, "id") == *id)
                chosen = b;
    }
    // payInvoice tests alive() itself and shows its own form, so cancelling there still sends
    // nothing.
    auto paying = payInvoice(f, std::move(chosen));
    co_await paying;
}

} // namespace ui
