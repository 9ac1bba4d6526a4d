/*
 * Sorts recent delivery orders into tabs and carries out what staff do with them: next step,
 * cancel, fee, payment and spam cleaning. Actions that need an answer await a prompt first, then
 * check that the model still exists before they write. Order writes go through attempt(), which
 * turns a missing order or an exception into feedback, so the success message follows only a write
 * that worked. Tabs are rebuilt only by load(); the actions here do not call it.
 */
#include "ui/delivery/delivery_monitor_model.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/online/delivery_view.h"
#include "core/sale/order.h"
#include "data/store/pos_repository.h"

#include <QCoro/QCoroTimer>

#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// An order without a readable date counts as 0 and so sorts after all dated ones.
qint64 deliveryOrderMs(const base::Json &o)
{
    return base::jTruncated(o, "dateMs").value_or(0);
}

QString deliveryAmount(double v, const QString &currency)
{
    return core::shopMoney(v, currency).format() + QLatin1Char(' ') + core::ccySign(currency);
}

} // namespace

DeliveryMonitorModel::DeliveryMonitorModel(
        Context context, DeliveryPrompts &prompts, QObject *parent)
    : QObject(parent)
    , _repo(context.repository)
    , _clock(context.clock)
    , _finance(context.finance)
    , _shiftId(context.shiftId)
    , _canVoid(context.canVoid)
    , _prompts(prompts)
    , _orders(context.repository, context.userName, context.shiftId)
{
}

// Rebuilds the tabs from the store. The old tabs are cleared only after the orders have been read
// and sorted, so an exception from reading leaves the previous content in place.
void DeliveryMonitorModel::load()
{
    std::vector<base::Json> orders;
    for (base::Json &o : _orders.recent()) {
        try {
            (void)core::Order::fromJson(o, currency(), _clock); // unreadable orders are left out
        } catch (const std::exception &) {
            continue;
        }
        orders.push_back(std::move(o));
    }
    // Newest first: dates 3000, none and 5000 come out as 5000, 3000, none. The sort is stable, so
    // orders with the same time keep the order in which they were read.
    std::stable_sort(orders.begin(), orders.end(),
            [](const base::Json &a, const base::Json &b) { return deliveryOrderMs(a) > deliveryOrderMs(b); });
    for (auto &t : _tabs)
        t.clear();
    // One time for the whole pass, so that all orders are judged against the same moment.
    const qint64 now = _clock.nowMs();
    // A negative tab means the order belongs to none and is left out. The orders are added in
    // sorted order, so each tab is newest first too.
    for (const base::Json &o : orders)
        if (const int tab = core::deliveryTabOf(o, now); tab >= 0)
            _tabs[std::size_t(tab)].push_back(o);
    Q_EMIT changed();
}

void DeliveryMonitorModel::say(const QString &text, bool error, int durationMs)
{
    _lastMessage = text;
    Q_EMIT message(text, error, durationMs);
}

// Runs a write and reports its failure: false brings the message that the bill was not found, an
// exception an error prompt. Callers must show their success message only on true. The write runs
// before this returns, so lambdas that capture by reference are fine here.
bool DeliveryMonitorModel::attempt(const std::function<bool()> &write)
{
    try {
        if (write())
            return true;
        say(QStringLiteral("ບໍ່ພົບບິນນີ້ໃນລະບົບ"));
    } catch (const std::exception &e) {
        _prompts.showError(base::errorText(e));
    }
    return false;
}

QCoro::Task<> DeliveryMonitorModel::step(base::Json order)
{
    const QString id = base::jAnyText(order, "id");
    const std::optional<core::DeliveryStep> next = core::deliveryNextStep(core::deliveryStatusOf(order));
    // An order at the end of its course has no next step, and nothing is written or said.
    if (!next)
        co_return;
    QPointer<DeliveryMonitorModel> self(this);
    // Completing an unpaid order takes its money first; leaving the payment completes nothing.
    if (next->to == QLatin1String("Delivered") && core::deliveryUnpaid(order)) {
        auto paying = pay(order);
        // The wait comes first and self is tested after it, because pay() may sit in a prompt
        // while the model is destroyed. If the payment fails or is abandoned, the status stays as
        // it was.
        if (!co_await paying || !self)
            co_return;
    }
    if (attempt([&] { return _orders.setStatus(id, next->to); }))
        say(QStringLiteral("✅ ອັບເດດສະຖານະ: ") + core::deliveryStatusLabel(next->to));
}

QCoro::Task<> DeliveryMonitorModel::cancel(base::Json order)
{
    QPointer<DeliveryMonitorModel> self(this);
    auto ask = _prompts.cancelReason();
    const std::optional<QString> reason = co_await ask;
    if (!reason || !self)
        co_return;
    if (attempt([&] { return _orders.cancel(base::jAnyText(order, "id"), *reason, currency()); }))
        say(QStringLiteral("ຍົກເລີກບິນແລ້ວ"));
}

QCoro::Task<> DeliveryMonitorModel::setFee(base::Json order)
{
    QPointer<DeliveryMonitorModel> self(this);
    // A missing or non-numeric field counts as 0; the prompt then opens empty instead of showing a
    // zero fee.
    const double current = order.contains("deliveryFee") && order["deliveryFee"].is_number() ? order["deliveryFee"].get<double>() : 0;
    const double goods = order.contains("totalAmount") && order["totalAmount"].is_number() ? order["totalAmount"].get<double>() : 0;
    auto ask = _prompts.feeText(current > 0 ? core::shopMoney(current, currency()).format() : QString(),
            QStringLiteral("ຄ່າສິນຄ້າ: ") + deliveryAmount(goods, currency()));
    const std::optional<QString> text = co_await ask;
    if (!text || !self)
        co_return;
    // Grouping commas are removed before parsing, so "15,000" is read as 15000. Text that does not
    // parse gives a fee of 0. The answer is copied first because remove() changes the string in
    // place.
    const base::Money fee = core::shopMoney(
            core::tryParseDouble(QString(*text).remove(QLatin1Char(','))).value_or(0), currency());
    if (attempt([&] { return _orders.setFee(base::jAnyText(order, "id"), fee); }))
        say(QStringLiteral("✅ ບັນທຶກຄ່າສົ່ງ ") + deliveryAmount(fee.toDouble(), currency()));
}

// Returns true only once the payment is stored. step() relies on this to decide whether an order
// may be completed, so every early exit has to return false.
QCoro::Task<bool> DeliveryMonitorModel::pay(base::Json order)
{
    QPointer<DeliveryMonitorModel> self(this);
    // Payment needs an open shift. The cashier is only offered to leave the page, and whatever the
    // answer, nothing is paid.
    if (!hasShift()) {
        auto ask = _prompts.noShift();
        const bool leave = co_await ask;
        if (leave && self)
            Q_EMIT leaveRequested();
        co_return false;
    }
    auto ask = _prompts.paymentMethod();
    const std::optional<QString> method = co_await ask;
    if (!method || !self)
        co_return false;
    if (!attempt([&] { return _orders.pay(base::jAnyText(order, "id"), *method, currency()); }))
        co_return false;
    say(QStringLiteral("✅ ຊຳລະເງິນສຳເລັດ!"));
    co_return true;
}

QCoro::Task<> DeliveryMonitorModel::markPaid(base::Json order)
{
    if (attempt([&] { return _orders.markPaid(base::jAnyText(order, "id")); }))
        say(QStringLiteral("✅ ຢືນຢັນຈ່າຍແລ້ວ"));
    co_return;
}

// Deletes spam page by page until nothing is left, the user stops it or an error occurs. The
// running total survives all three, so the closing message tells how many were deleted.
QCoro::Task<> DeliveryMonitorModel::cleanSpam()
{
    QPointer<DeliveryMonitorModel> self(this);
    auto ask = _prompts.confirmSpamClean();
    if (!co_await ask || !self)
        co_return;
    // Shared with the stop handler, which may still be held by the prompt after this coroutine has
    // ended; a plain local would then dangle.
    auto stop = std::make_shared<bool>(false);
    _prompts.showProgress([stop] { *stop = true; });
    _prompts.setProgress(QStringLiteral("ກຳລັງເລີ່ມ..."));
    int total = 0;
    std::optional<local_core::OrderPosition> cursor;
    try {
        // The flag is tested between pages, so a page already begun is finished and counted before
        // the loop ends.
        while (!*stop) {
            const data::DeliveryOrders::SpamPage page = _orders.cleanSpamPage(cursor);
            if (page.read == 0)
                break;
            total += page.deleted;
            _prompts.setProgress(QStringLiteral("ລຶບແລ້ວ %1 ໃບ...").arg(total));
            // A short page ends the run only if it deleted nothing. A short page with 3 deletions
            // leads to one more read.
            if (page.read < data::DeliveryOrders::kSpamPage && page.deleted == 0)
                break;
            // Let the progress show and "ຢຸດ" be pressed between pages.
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
            if (!self)
                co_return;
        }
    } catch (const std::exception &e) {
        // The exception may surface when the model is already gone, so this comes before _prompts
        // is used.
        if (!self)
            co_return;
        _prompts.closeProgress();
        const QString text = base::errorText(e);
        // A used-up quota is recognised by the error's text and gets its own message, saying that
        // the work can go on another day. Any other error is shown with its text after the count.
        if (text.contains(QLatin1String("RESOURCE_EXHAUSTED")) || text.contains(QLatin1String("quota")))
            say(QStringLiteral("ໂຄຕ້າມື້ນີ້ໝົດ — ລຶບໄດ້ %1 ໃບ · ສືບຕໍ່ມື້ອື່ນໄດ້").arg(total), true, 6000);
        else
            say(QStringLiteral("ລຶບໄດ້ %1 ໃບ ແລ້ວຢຸດ: ").arg(total) + text, true, 6000);
        co_return;
    }
    if (!self)
        co_return;
    _prompts.closeProgress();
    say(QStringLiteral("✅ ລຶບແລ້ວ %1 ໃບ").arg(total), false, 5000);
}

} // namespace ui

#include "moc_delivery_monitor_model.cpp"
