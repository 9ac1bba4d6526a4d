/*
 * Checks the object that knows who is at the till and keeps the account that logged in apart from
 * the person now active. signIn sets both, set replaces the active person, backToLogin restores
 * the account and reset clears both. Changes are counted, and the new count is sent as a signal.
 */
#include "core/staff/active_cashier.h"

#include <gtest/gtest.h>

namespace {

using core::ActiveCashier;

class ActiveCashierTest : public testing::Test
{
protected:
    ActiveCashier cashier;
};

TEST_F(ActiveCashierTest, CounterRisesOnlyOnRealChangesAndNotifies)
{
    QList<int> seen;
    // Declared after the list, so it is destroyed first and ends the connection before the list
    // the lambda writes to is gone.
    QObject context;
    QObject::connect(&cashier, &ActiveCashier::changesChanged, &context,
            [&](int n) { seen << n; });
    EXPECT_EQ(cashier.changes(), 0);
    cashier.signIn(QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("u1"));
    cashier.signIn(QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("u1"));
    EXPECT_EQ(cashier.changes(), 1);
    // set takes the uid first, while signIn takes it last. The person is the same, so the count
    // stays.
    cashier.set(QStringLiteral("u1"), QStringLiteral("Owner"), QStringLiteral("Admin"));
    EXPECT_EQ(cashier.changes(), 1);
    cashier.set(QStringLiteral("u2"), QStringLiteral("Noy"), QStringLiteral("Cashier"));
    EXPECT_EQ(cashier.changes(), 2);
    EXPECT_EQ(seen, (QList<int>{1, 2}));
}

TEST_F(ActiveCashierTest, SwitchInAndBackToLogin)
{
    cashier.signIn(QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("u1"));
    EXPECT_FALSE(cashier.switched());
    cashier.set(QStringLiteral("u2"), QStringLiteral("Noy"), QStringLiteral("Cashier"));
    EXPECT_TRUE(cashier.switched());
    EXPECT_EQ(cashier.loginName(), QStringLiteral("Owner"));

    // A new account role while someone is switched in leaves the active role alone.
    cashier.updateLoginRole(QStringLiteral("Manager"));
    EXPECT_EQ(cashier.role(), QStringLiteral("Cashier"));
    EXPECT_EQ(cashier.loginRole(), QStringLiteral("Manager"));

    // The return picks up Manager, the role the account was given in the meantime.
    cashier.backToLogin();
    EXPECT_FALSE(cashier.switched());
    EXPECT_EQ(cashier.uid(), QStringLiteral("u1"));
    EXPECT_EQ(cashier.role(), QStringLiteral("Manager"));

    cashier.updateLoginRole(QStringLiteral("Admin"));
    EXPECT_EQ(cashier.role(), QStringLiteral("Admin"));
    EXPECT_EQ(cashier.name(), QStringLiteral("Owner"));

    // Clearing the active person and the login together counts as one change.
    const int before = cashier.changes();
    cashier.reset();
    EXPECT_FALSE(cashier.switched());
    EXPECT_TRUE(cashier.uid().isEmpty());
    EXPECT_TRUE(cashier.loginUid().isEmpty());
    EXPECT_EQ(cashier.changes(), before + 1);
}

} // namespace
