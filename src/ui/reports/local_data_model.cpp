/*
 * Runs the actions on one shop's rollup as coroutines on the event loop and keeps their figures
 * for a listener to read. An action awaits the rollup or the order cache, checks through a
 * QPointer that the model still exists, stores the results, and then emits `changed`. Counting and
 * refreshing raise `_busy`, while a fill raises `_downloading` instead, so a listener has to look
 * at both flags. The text methods format the stored figures and ask the stores for nothing.
 */
#include "ui/reports/local_data_model.h"

#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "data/orders/order_cache.h"
#include "data/reports/local_stats.h"

#include <QPointer>

namespace ui {

LocalDataModel::LocalDataModel(data::LocalStats &stats, data::OrderCache &cache, QString shopId,
        QString currency, QObject *parent)
    : QObject(parent)
    , _stats(stats)
    , _cache(cache)
    , _shopId(std::move(shopId))
    , _currency(std::move(currency))
{ }

void LocalDataModel::setBusy(bool busy)
{
    _busy = busy;
    Q_EMIT changed();
}

QCoro::Task<> LocalDataModel::refresh()
{
    QPointer self(this);
    setBusy(true);
    auto daysTask = _stats.dayCount(_shopId);
    const int days = co_await daysTask;
    // The model can be destroyed while the task is suspended, so no member may be touched before
    // this test.
    if (!self)
        co_return;
    auto billsTask = _stats.totalBills(_shopId);
    const qint64 bills = co_await billsTask;
    if (!self)
        co_return;
    // Both figures are stored after both reads, so a listener never sees a new day count beside an
    // old bill count.
    _days = days;
    _rollupBills = bills;
    _useLocal = _cache.isEnabled(_shopId);
    setBusy(false);
}

QCoro::Task<> LocalDataModel::checkCloud()
{
    QPointer self(this);
    setBusy(true);
    auto countTask = _cache.cloudCount(_shopId);
    const int count = co_await countTask;
    if (!self)
        co_return;
    _shopBills = count;
    auto billsTask = _stats.totalBills(_shopId);
    const qint64 bills = co_await billsTask;
    if (!self)
        co_return;
    _rollupBills = bills;
    // A negative count means the count gave none. It is stored as it is, so the text and the next
    // download treat the shop as not counted yet.
    if (count < 0)
        Q_EMIT cloudCountFailed();
    auto daysTask = _stats.dayCount(_shopId);
    const int days = co_await daysTask;
    if (!self)
        co_return;
    _days = days;
    setBusy(false);
}

QCoro::Task<> LocalDataModel::download()
{
    if (_downloading)
        co_return;
    QPointer self(this);
    if (_shopBills < 0) {
        auto count = checkCloud();
        co_await count;
        // Another download may have started while the count was awaited, so the flag is tested a
        // second time.
        if (!self || _downloading)
            co_return;
    }
    _downloading = true;
    _stop = false;
    // When the count failed, -1 becomes 0 here, and progress() then gives none.
    _total = std::max<qint64>(_shopBills, 0);
    _done = 0;
    Q_EMIT changed();

    data::LocalStats::Download options;
    // The callbacks hold the QPointer and not a bare `this`; a destroyed model answers as
    // cancelled.
    options.cancelled = [self] { return !self || self->_stop; };
    options.onProgress = [self](int scanned) {
        if (!self)
            return;
        self->_done = scanned;
        Q_EMIT self->changed();
    };
    try {
        auto run = _stats.download(_shopId, std::move(options), _currency);
        co_await run;
    } catch (const std::exception &e) {
        // A failing fill leaves what was merged; the rows show it.
        base::logLine(QStringLiteral("LocalDataScreen download: ") + base::errorText(e));
    }
    auto daysTask = _stats.dayCount(_shopId);
    const int days = co_await daysTask;
    auto billsTask = _stats.totalBills(_shopId);
    const qint64 bills = co_await billsTask;
    if (!self)
        co_return;
    _downloading = false;
    _days = days;
    _rollupBills = bills;
    Q_EMIT changed();
}

void LocalDataModel::stop()
{
    _stop = true;
    Q_EMIT changed();
}

void LocalDataModel::toggle(bool on)
{
    _cache.setEnabled(_shopId, on);
    _useLocal = on;
    Q_EMIT changed();
    Q_EMIT switched(on);
}

QCoro::Task<> LocalDataModel::clear()
{
    QPointer self(this);
    auto reset = _stats.reset(_shopId);
    co_await reset;
    if (!self)
        co_return;
    auto again = refresh();
    co_await again;
}

QString LocalDataModel::shopBillsText() const
{
    if (_shopBills < 0)
        return QStringLiteral("— (ໃຊ້ບ່ໄດ້ບນຄອມ)");
    return base::formatInteger(_shopBills) + QStringLiteral(" ໃບ");
}

QString LocalDataModel::rollupBillsText() const
{
    return base::formatInteger(_rollupBills) + QStringLiteral(" ໃບ");
}

QString LocalDataModel::daysText() const
{
    return base::formatInteger(qint64(_days)) + QStringLiteral(" ວັນ");
}

QString LocalDataModel::progressText() const
{
    QString text = QStringLiteral("ກຳລັງໂຫຼດ... ") + base::formatInteger(qint64(_done));
    if (_total >= 1)
        text += QStringLiteral(" / ") + base::formatInteger(_total);
    return text;
}

std::optional<double> LocalDataModel::progress() const
{
    if (_total < 1)
        return std::nullopt;
    // With 250 of 1000 scanned this gives 0.25. The clamp holds it at 1 when more bills are
    // scanned than were counted.
    return std::clamp(double(_done) / double(_total), 0.0, 1.0);
}

} // namespace ui

#include "moc_local_data_model.cpp"
