/*
 * Covers named staff positions, each a base role with permission overrides, and the separate map
 * from user to position. The tests read one constant config containing good and bad entries, look
 * up positions and titles in it, and build changed copies of the list and the map. The merge
 * functions return new JSON and leave the config alone, so the tests do not depend on each other's
 * order. Reading and merging both filter out entries that are not valid.
 */
#include "core/staff/staff_position.h"

#include "base/json.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

// Of the five list entries two are valid, pos1 and pos3: pos2 has a blank name, one is plain text
// and one lacks an id. In the user map u4 has an empty id and u5 a number, so neither counts as an
// assignment.
const Json kConfig = {
        {"staffPositions",
                Json::array({{{"id", "pos1"}, {"name", " Barista "}, {"base", "Manager"},
                                     {"perms", {{"sale.void", false}}}},
                        {{"id", "pos2"}, {"name", "   "}, {"base", "Cashier"}},
                        {{"id", "pos3"}, {"name", "Runner"}, {"base", "Admin"},
                                {"perms", {{"x.y", true}, {"stock.view", true}}}},
                        "junk", {{"name", "No id"}}})},
        {"staffPositionOf",
                {{"u1", "pos1"}, {"u2", "pos3"}, {"u3", "pos1"}, {"u4", ""}, {"u5", 7}}}};

TEST(StaffPosition, ReadsValidPositionsAndDropsTheRest)
{
    const auto list = core::positionsOf(kConfig);
    ASSERT_EQ(list.size(), 2u);
    // The stored name has spaces around it; reading trims them, which is also how the all-blank
    // name of pos2 ends up empty and gets dropped.
    EXPECT_EQ(list[0].name, QStringLiteral("Barista"));
    EXPECT_EQ(list[0].base, QStringLiteral("Manager"));
    EXPECT_EQ(list[0].perms, (core::PermOverrides{{QStringLiteral("sale.void"), false}}));
    EXPECT_EQ(list[1].base, QStringLiteral("Cashier")); // "Admin" is no position base
    // "x.y" is not a known permission and is dropped; the valid override beside it is kept.
    EXPECT_EQ(list[1].perms, (core::PermOverrides{{QStringLiteral("stock.view"), true}}));
    EXPECT_TRUE(core::positionsOf(Json{{"staffPositions", Json::object()}}).empty());
    // The dump fixes the field order and shows that the trimmed name is what would be written
    // back.
    EXPECT_EQ(base::dumpJson(list[0].toJson()),
            QByteArray(
                    R"({"id":"pos1","name":"Barista","base":"Manager","perms":{"sale.void":false}})"));
    // Only the base is given; id and name are carried over from the original.
    const auto copy = list[0].copyWith(QStringLiteral("Cashier"));
    EXPECT_EQ(copy.id, QStringLiteral("pos1"));
    EXPECT_EQ(copy.base, QStringLiteral("Cashier"));
    EXPECT_EQ(copy.name, QStringLiteral("Barista"));
}

TEST(StaffPosition, LooksUpUsersAndTitles)
{
    EXPECT_EQ(core::positionOfUser(kConfig, QStringLiteral("u2"))->name, QStringLiteral("Runner"));
    EXPECT_FALSE(core::positionOfUser(kConfig, QStringLiteral("u4")).has_value());
    // An empty id finds nothing, not even the list entry that has no id.
    EXPECT_FALSE(core::positionById(kConfig, QString()).has_value());
    EXPECT_EQ(core::usersInPosition(kConfig, QStringLiteral("pos1")),
            (QStringList{QStringLiteral("u1"), QStringLiteral("u3")}));
    EXPECT_TRUE(
            core::usersInPosition(Json{{"staffPositionOf", Json::array()}}, QStringLiteral("pos1"))
                    .isEmpty());

    // The role is decided first: u1 holds pos1, yet an Admin gets the owner's title. For other
    // roles the position name wins, and the role's own title is used when there is none.
    EXPECT_EQ(core::positionTitle(kConfig, QStringLiteral("u1"), QStringLiteral("Admin")),
            QStringLiteral("ເຈົ້າຂອງຮ້ານ"));
    EXPECT_EQ(core::positionTitle(kConfig, QStringLiteral("u1"), QStringLiteral("Manager")),
            QStringLiteral("Barista"));
    EXPECT_EQ(core::positionTitle(kConfig, QStringLiteral("u9"), QStringLiteral("Manager")),
            QStringLiteral("ຜູ້ຈັດການ"));
    EXPECT_EQ(core::positionTitle(Json(), QStringLiteral("u9"), QStringLiteral("Cashier")),
            QStringLiteral("ພະນັກງານຂາຍ"));
}

TEST(StaffPosition, MergedPositionsReplaceAppendAndRemove)
{
    core::StaffPosition fresh{
            QStringLiteral("pos9"), QStringLiteral("Cook"), QStringLiteral("Cashier"), {}};
    // Reduces a list to its ids so order can be compared. It needs an "id" in each entry, which
    // the merged lists have because invalid entries were filtered out.
    auto ids = [](const Json &list) {
        QStringList out;
        for (const auto &p : list)
            out << QString::fromStdString(p["id"].get<std::string>());
        return out;
    };
    // An unknown id is appended at the end; pos2 and the junk entries disappear along the way.
    EXPECT_EQ(ids(core::mergedPositions(kConfig, fresh)),
            (QStringList{QStringLiteral("pos1"), QStringLiteral("pos3"), QStringLiteral("pos9")}));

    // nullopt for the base means keep it, so just the name changes. The copy owns its data, since
    // the optional it came from ends with this statement.
    core::StaffPosition renamed = core::positionById(kConfig, QStringLiteral("pos1"))
                                          ->copyWith(std::nullopt, QStringLiteral("Head"));
    const Json inPlace = core::mergedPositions(kConfig, renamed);
    EXPECT_EQ(ids(inPlace), (QStringList{QStringLiteral("pos1"), QStringLiteral("pos3")}));
    EXPECT_EQ(inPlace[0]["name"], "Head");

    // The third argument removes an id before the merge. With pos1 gone there is nothing to
    // replace, so the renamed position is appended and the order flips to pos3, pos1.
    const Json moved = core::mergedPositions(kConfig, renamed, QStringLiteral("pos1"));
    EXPECT_EQ(ids(moved), (QStringList{QStringLiteral("pos3"), QStringLiteral("pos1")}));
    // No position plus an id to remove is a plain deletion.
    EXPECT_EQ(ids(core::mergedPositions(kConfig, std::nullopt, QStringLiteral("pos3"))),
            (QStringList{QStringLiteral("pos1")}));
}

TEST(StaffPosition, MergedPositionOfAssignsAndRemoves)
{
    // An empty position id unassigns the user. The unusable values of u4 and u5 are left out of
    // the result as well.
    EXPECT_EQ(core::mergedPositionOf(kConfig, QStringLiteral("u1"), QString()),
            (Json{{"u2", "pos3"}, {"u3", "pos1"}}));
    EXPECT_EQ(core::mergedPositionOf(kConfig, QStringLiteral("u1"), QStringLiteral("pos3")),
            (Json{{"u2", "pos3"}, {"u3", "pos1"}, {"u1", "pos3"}}));
}

} // namespace
