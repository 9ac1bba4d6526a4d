/*
 * Checks a per-shop on/off switch kept in preferences and an order count fetched through a
 * coroutine. The switch needs only the preferences, so its test passes no count source. The count
 * goes through a fake source that records the shop asked for and can be made to throw, which shows
 * that a failure reaches the caller as -1.
 */
#include "data/orders/order_cache.h"

#include "base/error.h"
#include "base/prefs.h"
#include "data/orders/order_count_source.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

namespace {

class FakeCounter : public data::OrderCountSource
{
public:
    QCoro::Task<int> countOrders(QString shopId) override
    {
        asked = shopId;
        if (fail)
            throw base::Error(QStringLiteral("offline"));
        co_return count;
    }
    QString asked;
    int count = 0;
    bool fail = false;
};

TEST(OrderCache, SwitchIsPerShopAndDefaultsOff)
{
    base::MemoryPrefs prefs;
    data::OrderCache cache(&prefs, nullptr);
    EXPECT_FALSE(cache.isEnabled(QStringLiteral("s1")));
    cache.setEnabled(QStringLiteral("s1"), true);
    EXPECT_TRUE(cache.isEnabled(QStringLiteral("s1")));
    EXPECT_FALSE(cache.isEnabled(QStringLiteral("s2")));
    // The key ends in the shop id, which keeps shops apart, and the value is a JSON boolean rather
    // than text.
    EXPECT_EQ(prefs.value(QStringLiteral("use_local_orders_s1")), base::Json(true));
    cache.setEnabled(QStringLiteral("s1"), false);
    EXPECT_FALSE(cache.isEnabled(QStringLiteral("s1")));

    // A value of another kind (written by hand or an old build) reads as off.
    prefs.setString(QStringLiteral("use_local_orders_s3"), QStringLiteral("yes"));
    EXPECT_FALSE(cache.isEnabled(QStringLiteral("s3")));
}

TEST(OrderCache, CloudCountHidesFailuresBehindMinusOne)
{
    base::MemoryPrefs prefs;
    FakeCounter counter;
    counter.count = 42;
    data::OrderCache cache(&prefs, &counter);
    EXPECT_EQ(testsupport::run(cache.cloudCount(QStringLiteral("shopA"))), 42);
    EXPECT_EQ(counter.asked, QStringLiteral("shopA"));
    counter.fail = true;
    EXPECT_EQ(testsupport::run(cache.cloudCount(QStringLiteral("shopA"))), -1);

    data::OrderCache noFacade(&prefs, nullptr);
    // A missing source gives the same -1 as a failing one, so callers can tell both from a real
    // count of 0.
    EXPECT_EQ(testsupport::run(noFacade.cloudCount(QStringLiteral("shopA"))), -1);
}

} // namespace
