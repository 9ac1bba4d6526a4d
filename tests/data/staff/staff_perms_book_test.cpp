// The permission writes on a real store: one account, a position pushed to its members,
// positions deleted, and a store failing halfway leaving nothing written.

#include "data/staff/staff_perms_book.h"

#include "data/docstore/repo_fs_backend.h"
#include "data/repo_fixture.h"

using base::Json;
using namespace Qt::StringLiterals;

namespace {

// Tests the writes of StaffPermsBook by seeding the shop configuration, calling the book and
// reading the stored result back. Overrides, PIN entries, positions and the links from accounts to
// positions sit side by side in that one configuration, while an account's role is also kept in
// its own users document, which roleOf() reads. A change of role therefore has to reach several
// places, and the tests check that they move together or not at all.
class StaffPermsBookTest : public repotest::RepoTest
{
protected:
    // A missing document and a document without a role both give an empty string, so a caller
    // can't tell them apart.
    QString roleOf(const QString &uid)
    {
        data::RepoFsBackend backend(*shop);
        const auto doc = backend.get({u"users"_s, uid});
        return doc ? QString::fromStdString(doc->data.value("role", "")) : QString();
    }
};

TEST_F(StaffPermsBookTest, SavesTheAccountAndKeepsEveryoneElse)
{
    // "bad" holds a number where an object of overrides belongs; the save below is expected to
    // drop it and keep u2's entry.
    shop->documents().saveShopConfig(Json{
            {"staffPerms", {{"u2", {{"sale.void", false}}}, {"bad", 3}}},
            {"staffPins", {{"u1", {{"name", "Noy"}, {"role", "Cashier"}, {"pin", "h1"}}}}},
            {"staffPositionOf", {{"u1", "pos1"}, {"u2", "pos2"}}}, {"ticketTypes", Json::array()}});
    data::StaffPermsBook book(*shop);
    // nullopt as the position removes u1's link to pos1; the link of u2 stays.
    book.saveUser(u"u1"_s, u"Manager"_s, {{u"report.view"_s, false}}, std::nullopt);
    const Json config = shop->documents().shopConfig();
    EXPECT_EQ(config["staffPerms"], (Json{{"u2", {{"sale.void", false}}}, {"u1", {{"report.view", false}}}}));
    EXPECT_EQ(config["staffPins"]["u1"]["role"], "Manager");
    EXPECT_EQ(config["staffPins"]["u1"]["pin"], "h1");
    EXPECT_EQ(config["staffPositionOf"], (Json{{"u2", "pos2"}}));
    EXPECT_TRUE(config.contains("ticketTypes"));
    EXPECT_EQ(roleOf(u"u1"_s), u"Manager"_s);

    book.saveUser(u"u1"_s, u"Manager"_s, {}, std::nullopt);
    EXPECT_FALSE(shop->documents().shopConfig()["staffPerms"].contains("u1"))
            << "no override left, no entry";
}

TEST_F(StaffPermsBookTest, APositionReachesItsMembersInOneTransaction)
{
    shop->documents().saveShopConfig(Json{
            {"staffPositions",
                    Json::array({{{"id", "pos1"}, {"name", "Store"}, {"base", "Cashier"},
                            {"perms", Json::object()}}})},
            {"staffPositionOf", {{"a", "pos1"}, {"b", "pos1"}, {"c", "pos1"}, {"d", "pos2"}}},
            {"staffPins", {{"a", {{"name", "A"}, {"role", "Cashier"}, {"pin", "h"}}}}}});
    data::StaffPermsBook book(*shop);
    core::StaffPosition p = *core::positionById(shop->documents().shopConfig(), u"pos1"_s);
    // Changes only the copy in memory: base from Cashier to Manager and one override. The store
    // still holds the old position until savePosition.
    p = p.copyWith(u"Manager"_s, std::nullopt, core::PermOverrides{{u"report.profit"_s, false}});

    // Two triggers, because the write of b's document may reach SQLite as an insert or as an
    // update. Only b fails, so a's role has already been written when the abort comes and the
    // rollback has something to undo.
    exec("CREATE TRIGGER f1 BEFORE INSERT ON docs WHEN NEW.id = 'b' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    exec("CREATE TRIGGER f2 BEFORE UPDATE ON docs WHEN NEW.id = 'b' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(book.savePosition(p));
    EXPECT_EQ(roleOf(u"a"_s), QString()) << "the first member's role went with the rollback";
    EXPECT_EQ(shop->documents().shopConfig()["staffPositions"][0]["base"], "Cashier");
    // The triggers live in the database, so they must go before the same save is tried again.
    exec("DROP TRIGGER f1");
    exec("DROP TRIGGER f2");

    // The count is of members reached: a, b and c are linked to pos1, d to pos2.
    EXPECT_EQ(book.savePosition(p), 3);
    const Json config = shop->documents().shopConfig();
    for (const char *uid : {"a", "b", "c"}) {
        EXPECT_EQ(roleOf(QString::fromLatin1(uid)), u"Manager"_s) << uid;
        EXPECT_EQ(config["staffPerms"][uid], (Json{{"report.profit", false}})) << uid;
    }
    EXPECT_FALSE(config["staffPerms"].contains("d"));
    // Only a had a PIN entry, and the role copied inside it has to follow the position too.
    EXPECT_EQ(config["staffPins"]["a"]["role"], "Manager");
    EXPECT_EQ(config["staffPositions"][0]["base"], "Manager");
}

TEST_F(StaffPermsBookTest, DeletingAPositionDropsExactlyItsMembersLinks)
{
    shop->documents().saveShopConfig(
            Json{{"staffPositions",
                         Json::array({{{"id", "pos1"}, {"name", "Store"}, {"base", "Cashier"}},
                                 {{"id", "pos2"}, {"name", "Bar"}, {"base", "Cashier"}}})},
                    {"staffPositionOf", {{"a", "pos1"}, {"b", "pos1"}, {"d", "pos2"}}},
                    {"staffPerms", {{"a", {{"sale.void", false}}}}}});
    data::StaffPermsBook book(*shop);
    // Renaming to the name it already has must do no harm; the next call shows that blanks around
    // a new name are trimmed.
    book.renamePosition(u"pos2"_s, u"Bar"_s);
    book.renamePosition(u"pos2"_s, u" Drinks "_s);
    book.deletePosition(u"pos1"_s);
    const Json config = shop->documents().shopConfig();
    // The links of a and b go with pos1, while d still points at pos2.
    EXPECT_EQ(config["staffPositionOf"], (Json{{"d", "pos2"}}));
    ASSERT_EQ(config["staffPositions"].size(), 1u);
    EXPECT_EQ(config["staffPositions"][0]["name"], "Drinks");
    EXPECT_EQ(config["staffPerms"]["a"], (Json{{"sale.void", false}})) << "former members keep their rights";
}

} // namespace
