#pragma once

// The counter's lists: the catalogue (no ingredients), the members, and today's sales and
// expenses. Products and members follow the store's change streams; the day's records are
// reloaded on demand and merged by id. After dispose() no watch fires and no late
// completion touches a list. Owned by PosScreenModel; event-loop thread.

#include "core/catalogue/product.h"
#include "core/membership/member.h"
#include "core/membership/reward.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMetaObject>
#include <QObject>

namespace base {
class Clock;
}

namespace data {
class PosRepository;
}

namespace ui {

class CounterLists : public QObject
{
    Q_OBJECT
public:
    CounterLists(data::PosRepository &repo, base::Clock &clock, QString shopId,
            QObject *parent = nullptr);
    ~CounterLists() override;

    const QList<core::Product> &products() const { return _products; }
    const QList<core::Member> &members() const { return _members; }
    const QList<core::Order> &sales() const { return _sales; }
    const QList<core::Expense> &expenses() const { return _expenses; }
    // The prizes of the reward games (not in the store: the device preference "rewards").
    const QList<core::Reward> &rewards() const { return _rewards; }
    bool loadingProducts() const { return _loadingProducts; }
    bool isDisposed() const { return _disposed; }

    // Starts the product and member watches and reads both once.
    void watch();
    void reloadProducts();
    void reloadMembers();
    // Reads today's orders and expenses from the store (local midnight on) and merges them
    // in; a failure is logged and the lists stay as they were. Nothing for an empty shop id.
    QCoro::Task<> loadToday();
    // A sale booked at this counter joins the day's list at its head.
    void addSale(const core::Order &order);
    // Replace a list in memory only (a restore, the reward and member hand-offs); the store's
    // next reload of products or members replaces those again.
    void setProducts(QList<core::Product> products);
    void setSales(QList<core::Order> sales);
    void setExpenses(QList<core::Expense> expenses);
    void setMembers(QList<core::Member> members);
    void setRewards(QList<core::Reward> rewards);

    void dispose();

Q_SIGNALS:
    void productsChanged();
    void membersChanged();
    void todayChanged();
    void rewardsChanged();

private:
    data::PosRepository &_repo;
    base::Clock &_clock;
    QString _shopId;
    QList<core::Product> _products;
    QList<core::Member> _members;
    QList<core::Order> _sales;
    QList<core::Expense> _expenses;
    QList<core::Reward> _rewards;
    bool _loadingProducts = true;
    bool _disposed = false;
    QMetaObject::Connection _productsSub;
    QMetaObject::Connection _membersSub;
};

} // namespace ui
