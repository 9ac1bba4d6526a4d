// The permissions editor's rules: defaults by role, overrides only where they differ, the
// advised lock, presets, positions, the dirty check, search and the audit's change list.

#include "core/staff/staff_perms_editor.h"

#include <gtest/gtest.h>

using base::Json;
using namespace Qt::StringLiterals;

namespace {

// Collects the keys shown as on, in permDefs() order, so expected lists must follow that order
// too. The assistant key is left out, which keeps the lists to the other rights.
QStringList onKeys(const core::StaffPermsEditor &e)
{
    QStringList out;
    for (const core::PermDef &d : core::permDefs())
        if (d.key != u"ai.assistant" && e.shown(d.key))
            out << d.key;
    return out;
}

TEST(StaffPermsEditor, RoleDefaultsAndTheAdvisedLock)
{
    core::StaffPermsEditor cashier(u"u1"_s, u"Noy"_s, u"Cashier"_s);
    cashier.load(Json::object());
    // A cashier voids only when granted (the table's own mend); the other money rights start on.
    EXPECT_EQ(onKeys(cashier), (QStringList{u"sale.edit"_s, u"sale.paymethod"_s, u"sale.discount"_s,
                                       u"sale.wholesale"_s, u"sale.credit"_s, u"expense.manage"_s, u"shift.close"_s,
                                       u"printer.setup"_s}));
    EXPECT_TRUE(cashier.moneyRightsOpen());
    cashier.lockAdvised();
    EXPECT_FALSE(cashier.moneyRightsOpen());
    // Locking turns six of the eight rights listed above off. A right that is off already equals
    // its default and so gets no override.
    EXPECT_EQ(cashier.overrides().size(), 6) << "sale.void is already off by default";
    // The fallback is true, so a missing shift.close entry fails this check just as a wrong value
    // would.
    EXPECT_FALSE(cashier.overrides().value(u"shift.close"_s, true));

    core::StaffPermsEditor manager(u"u2"_s, u"Bee"_s, u"Manager"_s);
    manager.load(Json::object());
    for (const char *off : {"sale.backdate", "stock.view", "purchasing", "staff.manage"})
        EXPECT_FALSE(manager.shown(QString::fromLatin1(off))) << off;
    EXPECT_TRUE(manager.shown(u"report.profit"_s));
    manager.lockAdvised();
    // One more than for the cashier, because overrides are counted against the role's own
    // defaults.
    EXPECT_EQ(manager.overrides().size(), 7);
}

TEST(StaffPermsEditor, FlipsBackAndPresetsDropOverridesEqualToTheNewDefaults)
{
    core::StaffPermsEditor e(u"u1"_s, u"Noy"_s, u"Cashier"_s);
    e.load(Json::object());
    // A Cashier starts without product.add, so turning it on is recorded as an override.
    e.set(u"product.add"_s, true);
    e.set(u"sale.edit"_s, false);
    EXPECT_TRUE(e.dirty());
    e.set(u"sale.edit"_s, true);
    EXPECT_FALSE(e.isOverride(u"sale.edit"_s)) << "back to the default removes the override";
    e.set(u"sale.edit"_s, false);
    e.setRole(u"Manager"_s);
    // Changing the role compares each override with the new defaults: product.add is on for a
    // Manager and its override goes, while sale.edit=false still differs and stays.
    EXPECT_FALSE(e.isOverride(u"product.add"_s));
    EXPECT_TRUE(e.isOverride(u"sale.edit"_s));
    EXPECT_FALSE(e.value(u"sale.edit"_s));

    e.setRole(u"Admin"_s);
    // For an Admin, shown() ignores the stored override, so it can disagree with isOverride(). Use
    // shown() for what the user sees.
    EXPECT_TRUE(e.shown(u"sale.edit"_s)) << "an Admin shows everything on";
    EXPECT_TRUE(e.isOverride(u"sale.edit"_s)) << "a stale false override is kept";
}

TEST(StaffPermsEditor, APickedPositionIsDeselectedByAFlip)
{
    // The user's own overrides equal those of pos1 and the role equals its base, so loading this
    // config leaves nothing dirty.
    const Json config{{"staffPositions", Json::array({{{"id", "pos1"}, {"name", "Store"}, {"base", "Manager"},
                                                 {"perms", {{"report.view", false}}}}})},
            {"staffPositionOf", {{"u1", "pos1"}}}, {"staffPerms", {{"u1", {{"report.view", false}}}}}};
    core::StaffPermsEditor e(u"u1"_s, u"Noy"_s, u"Manager"_s);
    e.load(config);
    EXPECT_EQ(e.chosenPosition(), u"pos1"_s);
    EXPECT_FALSE(e.dirty());
    EXPECT_TRUE(e.auditChanges().empty()) << "nothing changed, nothing audited";
    e.set(u"table.qr"_s, false);
    EXPECT_FALSE(e.chosenPosition());
    const Json changes = e.auditChanges();
    // Two changes from one flip: the position is dropped and table.qr differs. The loaded
    // report.view override is unchanged and therefore not listed. The position entry comes first.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], (Json{{"f", "position"}, {"l", "ຕຳແໜ່ງ"}, {"from", "Store"}, {"to", "-"}}));
    EXPECT_EQ(changes[1]["f"], "table.qr");
}

TEST(StaffPermsEditor, SearchNeverShowsTheAssistantButTheAuditComparesIt)
{
    // No query, the exact key and a fragment of it: none of them may bring up the assistant row.
    for (const QString &query : {QString(), u"ai.assistant"_s, u"ai"_s}) {
        for (const auto &g : core::StaffPermsEditor::groups(query))
            for (const core::PermDef *d : g.rows)
                EXPECT_NE(d->key, u"ai.assistant"_s) << query.toStdString();
    }
    EXPECT_TRUE(core::StaffPermsEditor::groups(u"zzz"_s).empty());
    const auto money = core::StaffPermsEditor::groups(u"ລາຍຈ່າຍ"_s);
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0].group, u"money"_s);

    core::StaffPermsEditor e(u"u1"_s, u"Noy"_s, u"Manager"_s);
    e.load(Json::object());
    // No single right is flipped here. The role change alone alters the defaults, and the audit
    // compares the resulting values.
    e.setRole(u"Cashier"_s);
    bool assistant = false;
    const Json changes = e.auditChanges();
    // The role change leads the list and carries the Lao labels, not the stored role names.
    EXPECT_EQ(changes[0], (Json{{"f", "role"}, {"l", "ແມ່ແບບ"}, {"from", "ຜູ້ຈັດການ"}, {"to", "ແຄຊເຊຍ"}}));
    for (const Json &c : changes)
        assistant = assistant || c["f"] == "ai.assistant";
    // The assistant differs between the two roles, so it is audited although search hides its row.
    EXPECT_TRUE(assistant);
}

} // namespace
