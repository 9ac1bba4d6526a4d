/*
 * Turns whole record lists into JSON text and stores each under its own preference key. The save
 * functions differ only in key and record type and share one template; each call replaces the
 * previous text of its key.
 */
#include "data/orders/counter_mirrors.h"

#include "base/prefs.h"

namespace data {

namespace {

constexpr char kRewards[] = "rewards";

template<typename T>
void save(base::Prefs &prefs, const char *key, const QList<T> &records)
{
    // Made an array up front, so an empty list is saved as "[]" and not as "null".
    base::Json list = base::Json::array();
    for (const T &r : records)
        list.push_back(r.toJson());
    prefs.setString(QString::fromLatin1(key), QString::fromUtf8(base::dumpJson(list)));
}

} // namespace

void CounterMirrors::saveProducts(base::Prefs &prefs, const QList<core::Product> &products)
{
    save(prefs, "products", products);
}

void CounterMirrors::saveSales(base::Prefs &prefs, const QList<core::Order> &sales)
{
    save(prefs, "sales", sales);
}

void CounterMirrors::saveMembers(base::Prefs &prefs, const QList<core::Member> &members)
{
    save(prefs, "members", members);
}

void CounterMirrors::saveExpenses(base::Prefs &prefs, const QList<core::Expense> &expenses)
{
    save(prefs, "expenses", expenses);
}

QString CounterMirrors::rewardsText(const base::Prefs &prefs)
{
    // Handed back as raw text; parsing it is left to the caller.
    return prefs.getString(QString::fromLatin1(kRewards));
}

void CounterMirrors::saveRewards(base::Prefs &prefs, const QList<core::Reward> &rewards)
{
    save(prefs, kRewards, rewards);
}

} // namespace data
