/*
 * Checks that a registry makes a part on first request, returns the same one afterwards and
 * destroys parts newest first on reset. Small structs log their destruction into a shared list,
 * which the order checks read. Registries nest: current() is the innermost living one, and the
 * outer one returns when it ends.
 */
#include "base/service_registry.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The log is shared by the whole process, and parts also write to it when a registry goes out of
// scope, so a test must clear it before checking the order.
QStringList &destroyed()
{
    static QStringList log;
    return log;
}

struct First
{
    int value = 0;
    ~First() { destroyed() << QStringLiteral("first"); }
};

struct Second
{
    ~Second() { destroyed() << QStringLiteral("second"); }
};

// Reaches another entry point while it is destroyed, as the runtime does with the audit log.
struct Reaching
{
    ~Reaching()
    {
        destroyed() << QStringLiteral("reaching");
        // The registry must still answer current() and part() in the middle of a reset. First does
        // not exist yet at this point, so this call creates it.
        base::ServiceRegistry::current().part<First>().value = 7;
    }
};

TEST(ServiceRegistry, MakesEachPartOnceAndResetsNewestFirst)
{
    base::ServiceRegistry registry;
    destroyed().clear();
    registry.part<First>().value = 3;
    registry.part<Second>();
    EXPECT_EQ(registry.part<First>().value, 3);
    EXPECT_EQ(&base::ServiceRegistry::current(), &registry);

    registry.reset();
    EXPECT_EQ(destroyed(), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_FALSE(registry.has<First>());
    EXPECT_EQ(registry.part<First>().value, 0); // afresh
}

TEST(ServiceRegistry, NestedRegistryHidesTheOuterOneForItsLife)
{
    base::ServiceRegistry outer;
    outer.part<First>().value = 1;
    {
        // The inner registry starts with its own First at 0, and setting it to 2 must leave the
        // outer value at 1.
        base::ServiceRegistry inner;
        EXPECT_EQ(base::ServiceRegistry::current().part<First>().value, 0);
        base::ServiceRegistry::current().part<First>().value = 2;
    }
    EXPECT_EQ(&base::ServiceRegistry::current(), &outer);
    EXPECT_EQ(base::ServiceRegistry::current().part<First>().value, 1);
}

TEST(ServiceRegistry, PartsMadeWhileResettingAreDestroyedByTheSameReset)
{
    base::ServiceRegistry registry;
    registry.part<Reaching>();
    destroyed().clear();
    registry.reset();
    // First is made after the reset has begun, so a reset that walked only the parts present at
    // its start would leave it alive.
    EXPECT_EQ(destroyed(), (QStringList{QStringLiteral("reaching"), QStringLiteral("first")}));
    EXPECT_FALSE(registry.has<First>());
}

} // namespace
