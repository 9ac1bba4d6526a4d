/*
 * Checks how the right to an action is decided: the role gives a default for each key of the
 * permission table, the shop's overrides for a user replace it, and Admin is above both. Overrides
 * travel from the shop's config through ofShop and parse into setOverrides, and can gives the
 * answer. mergedShopMap goes the other way and builds the map to be stored after one user's
 * overrides change.
 */
#include "core/staff/perms.h"

#include "base/json.h"
#include "core/staff/perm_def.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using base::Json;
using core::Perms;

class PermsTest : public testing::Test
{
protected:
    Perms perms; // the rights of the person at the till, as the program's staff holds them
};

TEST(PermDef, TableHasUniqueKeysInFourGroups)
{
    const auto &defs = core::permDefs();
    ASSERT_EQ(defs.size(), 24u);
    std::set<QString> keys;
    for (const auto &d : defs) {
        SCOPED_TRACE(d.key.toStdString());
        EXPECT_TRUE(keys.insert(d.key).second);
        EXPECT_FALSE(core::permGroupTitle(d.group).isEmpty());
        // This compares addresses, so the lookup must return a pointer into the table itself, and
        // the loop must take its entries by reference.
        EXPECT_EQ(core::permDefByKey(d.key), &d);
    }
    EXPECT_EQ(defs.front().key, QStringLiteral("sale.void"));
    EXPECT_EQ(defs.back().key, QStringLiteral("ai.assistant"));
    EXPECT_EQ(core::permDefByKey(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(core::permGroupTitle(QStringLiteral("stock")), QStringLiteral("ສິນຄ້າ ແລະ ສະຕັອກ"));
}

struct DefaultCase
{
    const char *role;
    const char *key;
    bool expected;
};

// A key outside the table is allowed to Admin and refused to others. An empty role still gets the
// keys that are open to everyone, such as printer.setup.
const DefaultCase defaultCases[] = {
        {"Admin", "sale.backdate", true},
        {"Admin", "not.a.key", true},
        {"Manager", "product.add", true},
        {"Manager", "sale.backdate", false},
        {"Manager", "staff.manage", false},
        {"Manager", "sale.void", true},
        {"Cashier", "sale.void", false}, // voids need the owner's grant
        {"Cashier", "sale.edit", true},
        {"Cashier", "expense.manage", true},
        {"Cashier", "product.add", false},
        {"Cashier", "not.a.key", false},
        {"manager", "product.add", false}, // roles compare exactly
        {"", "printer.setup", true},
        {"", "report.view", false},
};

TEST_F(PermsTest, DefaultsFollowRoleColumns)
{
    for (const auto &c : defaultCases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.key);
        EXPECT_EQ(
                Perms::defaultFor(QString::fromUtf8(c.role), QString::fromUtf8(c.key)), c.expected);
        // setRole ignores a blank role, so without this reset the rows with an empty role would be
        // judged by the role of the row before.
        perms.reset();
        perms.setRole(QString::fromUtf8(c.role));
        EXPECT_EQ(perms.can(QString::fromUtf8(c.key)), c.expected);
    }
}

TEST_F(PermsTest, AdminIgnoresOverrides)
{
    perms.setRole(QStringLiteral("Admin"));
    perms.setOverrides(Json{{"sale.void", false}, {"report.view", false}});
    EXPECT_TRUE(perms.isAdmin());
    EXPECT_TRUE(perms.can(QStringLiteral("sale.void")));
    EXPECT_TRUE(perms.can(QStringLiteral("report.view")));
    EXPECT_TRUE(perms.can(QStringLiteral("anything.else")));
}

TEST_F(PermsTest, ShopOverridesGrantAndRefuse)
{
    // ghost.key is not in the table, so granting it has no effect: parsing drops it and can goes
    // on refusing it.
    const Json config = {{"staffPerms",
            {{"cashier1", {{"sale.void", true}, {"product.add", true}, {"ghost.key", true}}},
                    {"manager1", {{"sale.void", false}}}}}};
    perms.setRole(QStringLiteral("Cashier"));
    EXPECT_FALSE(perms.can(QStringLiteral("sale.void")));
    perms.setOverrides(Perms::ofShop(config, QStringLiteral("cashier1")));
    EXPECT_TRUE(perms.can(QStringLiteral("sale.void")));
    EXPECT_TRUE(perms.can(QStringLiteral("product.add")));
    EXPECT_FALSE(perms.can(QStringLiteral("ghost.key")));
    EXPECT_FALSE(perms.canSeeStock());

    perms.setRole(QStringLiteral("  Manager \n"));
    EXPECT_EQ(perms.role(), QStringLiteral("Manager"));
    // This replaces the cashier's overrides as a whole. A Manager may void sales by default, so
    // the refusal below comes from the override.
    perms.setOverrides(config["staffPerms"]["manager1"]);
    EXPECT_FALSE(perms.can(QStringLiteral("sale.void")));
    EXPECT_TRUE(perms.canSeeStock());
    // A role of blanks alone is ignored and the previous one stays in force.
    perms.setRole(QStringLiteral("   "));
    EXPECT_EQ(perms.role(), QStringLiteral("Manager"));
}

TEST_F(PermsTest, ParseKeepsOnlyTableKeysWithBooleans)
{
    // Two of the six entries survive. The text "true", the 1 and the null are no booleans, so
    // those keys stay with the role's default and are neither granted nor refused.
    const Json raw = {{"sale.void", true}, {"sale.edit", "true"}, {"report.view", 1},
            {"unknown", false}, {"shift.close", false}, {"stock.view", nullptr}};
    const core::PermOverrides parsed = Perms::parse(raw);
    EXPECT_EQ(parsed,
            (core::PermOverrides{
                    {QStringLiteral("sale.void"), true}, {QStringLiteral("shift.close"), false}}));
    // Input of the wrong shape gives no overrides and raises no error, which leaves the user with
    // the role's defaults.
    EXPECT_TRUE(Perms::parse(Json::array({true})).isEmpty());
    EXPECT_TRUE(Perms::parse(Json("sale.void")).isEmpty());
    EXPECT_TRUE(Perms::ofShop(Json(), QStringLiteral("u")).isEmpty());
    EXPECT_TRUE(Perms::ofShop(Json{{"staffPerms", Json::array()}}, QStringLiteral("u")).isEmpty());
    // An entry does exist under the empty uid, yet it must not be handed to a user without one.
    EXPECT_TRUE(Perms::ofShop(Json{{"staffPerms", {{"", {{"sale.void", true}}}}}}, QString())
                        .isEmpty());
}

TEST_F(PermsTest, MergedShopMapReplacesOneUser)
{
    const Json config = {{"staffPerms",
            {{"a", {{"sale.void", true}}}, {"b", {{"product.add", true}}}, {"bad", "text"}}}};
    // Empty overrides remove the user's entry. The "bad" entry goes too, because its value is text
    // and not an object.
    const Json removed = Perms::mergedShopMap(config, QStringLiteral("a"), {});
    EXPECT_EQ(removed, (Json{{"b", {{"product.add", true}}}}));

    // The new entry for "a" comes after "b", although "a" stood first in the config.
    const Json replaced = Perms::mergedShopMap(config, QStringLiteral("a"),
            {{QStringLiteral("report.view"), true}, {QStringLiteral("sale.void"), false}});
    // Keys of an entry are written in table order.
    EXPECT_EQ(base::dumpJson(replaced),
            QByteArray(R"({"b":{"product.add":true},"a":{"sale.void":false,"report.view":true}})"));
    // With no config to start from, the result holds just this user.
    EXPECT_EQ(Perms::mergedShopMap(
                      Json(), QStringLiteral("c"), {{QStringLiteral("sale.void"), true}}),
            (Json{{"c", {{"sale.void", true}}}}));
}

} // namespace
