#include "core/staff/active_cashier.h"

#include "base/service_registry.h"

#include <gtest/gtest.h>

namespace {

using core::ActiveCashier;

class ActiveCashierTest : public testing::Test
{
protected:
    void TearDown() override { base::ServiceRegistry::current().reset(); }
};

TEST_F(ActiveCashierTest, CounterRisesOnlyOnRealChangesAndNotifies)
{
    QList<int> seen;
    QObject context;
    QObject::connect(ActiveCashier::notifier(), &ActiveCashier::changesChanged, &context,
            [&](int n) { seen << n; });
    EXPECT_EQ(ActiveCashier::changes(), 0);
    ActiveCashier::signIn(QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("u1"));
    ActiveCashier::signIn(QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("u1"));
    EXPECT_EQ(ActiveCashier::changes(), 1);
    ActiveCashier::set(QStringLiteral("u1"), QStringLiteral("Owner"), QStringLiteral("Admin"));
    EXPECT_EQ(ActiveCashier::changes(), 1);
    ActiveCashier::set(QStringLiteral("u2"), QStringLiteral("Noy"), QStringLiteral("Cashier"));
    EXPECT_EQ(ActiveCashier::changes(), 2);
    EXPECT_EQ(seen, (QList<int>{1, 2}));
}

TEST_F(ActiveCashierTest, SwitchInAndBackToLogin)
{
    ActiveCashier::signIn(QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("u1"));
    EXPECT_FALSE(ActiveCashier::switched());
    ActiveCashier::set(QStringLiteral("u2"), QStringLiteral("Noy"), QStringLiteral("Cashier"));
    EXPECT_TRUE(ActiveCashier::switched());
    EXPECT_EQ(ActiveCashier::loginName(), QStringLiteral("Owner"));

    // A new account role while someone is switched in leaves the active role alone.
    ActiveCashier::updateLoginRole(QStringLiteral("Manager"));
    EXPECT_EQ(ActiveCashier::role(), QStringLiteral("Cashier"));
    EXPECT_EQ(ActiveCashier::loginRole(), QStringLiteral("Manager"));

    ActiveCashier::backToLogin();
    EXPECT_FALSE(ActiveCashier::switched());
    EXPECT_EQ(ActiveCashier::uid(), QStringLiteral("u1"));
    EXPECT_EQ(ActiveCashier::role(), QStringLiteral("Manager"));

    ActiveCashier::updateLoginRole(QStringLiteral("Admin"));
    EXPECT_EQ(ActiveCashier::role(), QStringLiteral("Admin"));
    EXPECT_EQ(ActiveCashier::name(), QStringLiteral("Owner"));

    const int before = ActiveCashier::changes();
    ActiveCashier::reset();
    EXPECT_FALSE(ActiveCashier::switched());
    EXPECT_TRUE(ActiveCashier::uid().isEmpty());
    EXPECT_TRUE(ActiveCashier::loginUid().isEmpty());
    EXPECT_EQ(ActiveCashier::changes(), before + 1);
}

} // namespace
