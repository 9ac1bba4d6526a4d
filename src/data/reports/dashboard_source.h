#pragma once

// What the sales dashboard reads and writes of the shop besides its figures: the newest 50
// bills of the period from the store (line images blanked, the document's id where the bill
// has none, unreadable ones left out), the expenses, the members' open balances, the
// branches, the partners' profit shares in the shop document, and one change stream for the
// lists it follows. Borrows the repository and the facade, which outlive it. Event-loop
// thread.

#include "core/reports/profit_shares.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QObject;

namespace base {
class Clock;
}

namespace core {
class FirebaseFirestore;
}

namespace data {

class PosRepository;

struct BranchEntry
{
    QString id;
    QString name;
};

class DashboardSource
{
public:
    DashboardSource(PosRepository &repo, core::FirebaseFirestore &docs, const base::Clock &clock, QString shopId);

    static constexpr int kListed = 50;

    core::FirebaseFirestore &docs() const { return _docs; }

    QList<core::Order> orders(qint64 startMs, qint64 endMs, const QString &currency) const;
    QList<core::Expense> expenses(const QString &currency) const;
    // The members' open balances, each read as the member's balance is (rounded once).
    base::Money outstanding(const QString &currency) const;
    std::vector<BranchEntry> branches() const;
    // Calls `fn` with the collection's name after each change of "orders", "expenses",
    // "members" or "branches" while `context` lives.
    QMetaObject::Connection watch(QObject *context, std::function<void(const QString &)> fn) const;

    // The shop document's shares; none when it holds no list. Throws what the read throws.
    QCoro::Task<std::optional<QList<core::ProfitShare>>> loadProfitShares();
    // Writes {profitShares: list} into the shop document, merged.
    QCoro::Task<> saveProfitShares(QList<core::ProfitShare> shares);

    const QString &shopId() const { return _shopId; }
    PosRepository &repo() const { return _repo; }

private:
    PosRepository &_repo;
    core::FirebaseFirestore &_docs;
    const base::Clock &_clock;
    QString _shopId;
};

} // namespace data
