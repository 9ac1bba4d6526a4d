/*
 * Keeps the counter's lists in memory and announces each replacement with a signal. Products and
 * members are read again in full whenever the store reports a change, while the day's sales and
 * expenses are merged in by loadToday() and addSale(). Once dispose() has set its flag, the
 * reloads, merges and setters return early and the lists keep their last contents.
 */
#include "ui/pos/counter_lists.h"

#include "base/clock.h"
#include "base/log.h"
#include "core/counter/day_lists.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

#include <QPointer>

namespace ui {

CounterLists::CounterLists(
        data::PosRepository &repo, base::Clock &clock, QString shopId, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _clock(clock)
    , _shopId(std::move(shopId))
{ }

CounterLists::~CounterLists()
{
    dispose();
}

// Call it once: one connection is kept per list, and that is the one dispose() cuts.
void CounterLists::watch()
{
    if (_disposed)
        return;
    // Subscribed before the first read, so a change arriving after that read is not missed.
    _productsSub = _repo.changes(this, [this](const QString &) { reloadProducts(); },
            QStringLiteral("products"));
    reloadProducts();
    _membersSub = _repo.changes(this, [this](const QString &) { reloadMembers(); },
            QStringLiteral("members"));
    reloadMembers();
}

void CounterLists::reloadProducts()
{
    if (_disposed)
        return;
    const std::vector<core::Product> loaded = _repo.loadProducts();
    _products = QList<core::Product>(loaded.begin(), loaded.end()); // a new list, never edited
    _loadingProducts = false;
    Q_EMIT productsChanged();
}

void CounterLists::reloadMembers()
{
    if (_disposed)
        return;
    QList<core::Member> members;
    // The list is built aside and swapped in at the end. A member that cannot be parsed is logged
    // and left out, and the others still load.
    for (const base::Json &d : _repo.docs(QStringLiteral("members"))) {
        try {
            members << core::Member::fromJson(d);
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("counter: member skipped: ") + base::errorText(e));
        }
    }
    _members = std::move(members);
    Q_EMIT membersChanged();
}

QCoro::Task<> CounterLists::loadToday()
{
    if (_shopId.isEmpty() || _disposed)
        co_return;
    QPointer<CounterLists> self(this);
    try {
        // The start of the local calendar day: at 14:30 the reads reach back to 00:00 of the same
        // date.
        const qint64 midnight =
                _clock.nowLocal().date().startOfDay().toMSecsSinceEpoch();
        local_core::OrderFilter filter;
        filter.fromMs = midnight;
        const QList<core::Order> orders = core::ordersFromDocs(_repo.orderDocs(filter));
        const QList<core::Expense> expenses =
                core::expensesFromDocs(_repo.docs(QStringLiteral("expenses")), midnight);
        // The pointer is tested first, since the flag can be read only while the object exists.
        // Both reads are finished by now, so a failure in either leaves both lists untouched.
        if (!self || _disposed)
            co_return;
        // The fresh records go first and the held list second, the same order addSale() uses.
        _sales = core::mergeById(orders, _sales);
        _expenses = core::mergeById(expenses, _expenses);
        Q_EMIT todayChanged();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("⚠️ ໂຫຼດຂໍ້ມູນມື້ນີ້ບໍ່ໄດ້: ") + base::errorText(e));
    }
}

void CounterLists::addSale(const core::Order &order)
{
    if (_disposed)
        return;
    _sales = core::mergeById({order}, _sales);
    Q_EMIT todayChanged();
}

void CounterLists::setProducts(QList<core::Product> products)
{
    if (_disposed)
        return;
    _products = std::move(products);
    Q_EMIT productsChanged();
}

// Unlike addSale() this replaces the whole day's list. Sales and expenses share one signal, so
// listeners cannot tell which of them changed.
void CounterLists::setSales(QList<core::Order> sales)
{
    if (_disposed)
        return;
    _sales = std::move(sales);
    Q_EMIT todayChanged();
}

void CounterLists::setExpenses(QList<core::Expense> expenses)
{
    if (_disposed)
        return;
    _expenses = std::move(expenses);
    Q_EMIT todayChanged();
}

void CounterLists::setMembers(QList<core::Member> members)
{
    if (_disposed)
        return;
    _members = std::move(members);
    Q_EMIT membersChanged();
}

void CounterLists::setRewards(QList<core::Reward> rewards)
{
    if (_disposed)
        return;
    _rewards = std::move(rewards);
    Q_EMIT rewardsChanged();
}

// May be called more than once; the destructor calls it again as a last resort.
void CounterLists::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    QObject::disconnect(_productsSub);
    QObject::disconnect(_membersSub);
}

} // namespace ui
