/*
 * Tests how table zones are read from the stored preference text and how a table's name is shown
 * with them. Zones come from JSON, or from the older numbers and name when the JSON gives nothing
 * usable, and tableDisplay then picks a zone's name to put before the number.
 */
#include "core/tables/table_zones.h"

#include <gtest/gtest.h>

using namespace core;

TEST(TableZones, PreferenceTextFallsBackToTheLegacyZone)
{
    // Missing text, broken JSON, an object in place of the list, a blank name and the last entry
    // all end in the same single zone, with its numbers trimmed and the blank name replaced by
    // "ໂຕະ".
    for (const std::optional<QString> &json : {std::optional<QString>(), std::optional<QString>("x"),
                 std::optional<QString>("{}"), std::optional<QString>(R"([{"name":" "}])"),
                 std::optional<QString>(R"([{"name":"VIP","color":"red"}])")}) {
        const QList<TableZone> zones = zonesFromJson(json, " 1-9 ", " ");
        ASSERT_EQ(zones.size(), 1);
        EXPECT_EQ(zones[0].id, "main");
        EXPECT_EQ(zones[0].name, "ໂຕະ");
        EXPECT_EQ(zones[0].numbers, "1-9");
        EXPECT_TRUE(zones[0].plain);
    }
    const QList<TableZone> zones
            = zonesFromJson(QString(R"([{"name":" VIP ","numbers":"1-3"},{"name":"ໂຕະ","plain":true}])"), "", "");
    ASSERT_EQ(zones.size(), 2);
    EXPECT_EQ(zones[0].id, "VIP");
    EXPECT_FALSE(zones[0].plain);
    EXPECT_TRUE(zones[1].plain);
}

TEST(TableZones, DisplayOfTableNames)
{
    const QList<TableZone> zones = zonesFromJson(
            QString(R"([{"name":"VIP"},{"name":"ຫ້ອງ","plain":true}])"), "", "");
    struct Case
    {
        const char *name;
        QList<TableZone> zones;
        const char *expected;
    };
    // "Table" is dropped, and a name that already starts with a zone's name and a space is kept.
    // "VIP3" has no space, so it gets the plain zone's name.
    const Case cases[] = {{" Table 5 ", zones, "ຫ້ອງ 5"}, {"Table VIP 3", zones, "VIP 3"},
            {"VIP3", zones, "ຫ້ອງ VIP3"}, {"  ", zones, ""}, {"ຫ້ອງ 2", zones, "ຫ້ອງ 2"},
            {"5", {}, "ໂຕະ 5"}, {"5", {TableZone{"z", "Hut", "", false}}, "Hut 5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tableDisplay(c.name, c.zones), c.expected);
    }
}
