#pragma once

// The device-preference copies of the counter's lists ("products", "sales", "expenses",
// "members", "rewards"): each key holds its whole list as compact JSON text of the records'
// stored maps. Written when the counter changes a list outside the store's reloads (a bill
// edit or void, a restore, the reward games); nothing reads the first four back, the counter
// always fills them from the store. Stateless.

#include "core/catalogue/product.h"
#include "core/membership/member.h"
#include "core/membership/reward.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"

#include <QList>

namespace base {
class Prefs;
}

namespace data {

class CounterMirrors
{
public:
    static void saveProducts(base::Prefs &prefs, const QList<core::Product> &products);
    static void saveSales(base::Prefs &prefs, const QList<core::Order> &sales);
    static void saveMembers(base::Prefs &prefs, const QList<core::Member> &members);
    static void saveExpenses(base::Prefs &prefs, const QList<core::Expense> &expenses);
    static void saveRewards(base::Prefs &prefs, const QList<core::Reward> &rewards);
    // The rewards list's text as last saved; empty when none was.
    static QString rewardsText(const base::Prefs &prefs);
};

} // namespace data
