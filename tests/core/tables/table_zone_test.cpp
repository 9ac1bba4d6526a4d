/*
 * Pins down how a shop's seating zones are read, written and matched to table names. Spot lists
 * are text that parseSpots expands; a zone joins its name and a spot into a key, and zoneOfKey and
 * tableDisplay work back from such text to the zone. Zones come from JSON text or from a config,
 * and both readers fall back to a single legacy zone when there is no list to use.
 */
#include "core/tables/table_zone.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Uses the name as the id too, and leaves colour, charge and time rate at their defaults.
TableZone zone(const char *name, bool plain = false, const char *numbers = "")
{
    TableZone z;
    z.id = name;
    z.name = QString::fromUtf8(name);
    z.numbers = numbers;
    z.icon = "table";
    z.plain = plain;
    return z;
}

QStringList range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

// A range expands only when both ends are numbers, the second is not below the first, and it holds
// at most 501 spots; otherwise the text is kept as one spot. Leading zeros go, repeats stay, and
// empty text counts up to the fallback. The largest signed 64-bit value is also kept as text, as
// counting one past it would overflow, while the value just below still expands.
TEST(ParseSpots, Cases)
{
    struct Case
    {
        const char *text;
        int fallback;
        QStringList expected;
    };
    const Case cases[] = {
            {"1-10, A1", 40, range(1, 10) << "A1"},
            {"", 40, range(1, 40)},
            {" , ", 0, {}},
            {"3-3", 40, {"3"}},
            {"01-03", 40, {"1", "2", "3"}},
            {"2 - 4,VIP", 40, {"2", "3", "4", "VIP"}},
            {"9-1", 40, {"9-1"}},
            {"1-502", 40, {"1-502"}},
            {"1,1, 1", 40, {"1", "1", "1"}},
            {"-1-3", 40, {"-1-3"}},
            {"99999999999999999999-99999999999999999999", 40,
                    {"99999999999999999999-99999999999999999999"}},
            {"9223372036854775807-9223372036854775807", 40,
                    {"9223372036854775807-9223372036854775807"}},
            {"9223372036854775806-9223372036854775806", 40, {"9223372036854775806"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseSpots(c.text, c.fallback), c.expected) << c.text;
    EXPECT_EQ(parseSpots("1-501", 40).size(), 501);
}

TEST(TableZone, KeysLabelsAndTableNames)
{
    const TableZone vip = zone("VIP", false, "1-4");
    EXPECT_EQ(vip.keyOf("3"), "VIP 3");
    EXPECT_EQ(vip.labelOf("3"), "VIP 3");
    const TableZone legacy = legacyZone("  ", " 1-5 ");
    EXPECT_EQ(legacy.name, QStringLiteral("ໂຕະ"));
    EXPECT_EQ(legacy.numbers, "1-5");
    EXPECT_EQ(legacy.id, "main");
    EXPECT_TRUE(legacy.plain);
    EXPECT_EQ(legacy.keyOf("3"), "3");
    EXPECT_EQ(legacy.labelOf("3"), QStringLiteral("ໂຕະ 3"));
    EXPECT_EQ(legacy.spots(), range(1, 5));

    const QList<TableZone> zones{legacy, vip};
    // Keys of a plain zone lack the zone's name, so display adds it, but a name already there is
    // not doubled. With VIP as the only zone, a bare 7 is shown under it, although zoneOfKey finds
    // no zone for that key.
    EXPECT_EQ(tableDisplay("Table 3", {legacy}), QStringLiteral("ໂຕະ 3"));
    EXPECT_EQ(tableDisplay("Table VIP 3", zones), "VIP 3");
    EXPECT_EQ(tableDisplay("   ", zones), "");
    EXPECT_EQ(tableDisplay(QStringLiteral("Table ໂຕະ 3"), zones), QStringLiteral("ໂຕະ 3"));
    EXPECT_EQ(tableDisplay("5", {}), QStringLiteral("ໂຕະ 5"));
    EXPECT_EQ(tableDisplay("Table 7", {vip}), "VIP 7");
}

TEST(TableZone, ZoneOfKey)
{
    // The longest matching name wins, or VIP Room 2 would land in VIP. The name must be followed
    // by a space, and a bare number goes to the first plain zone.
    const QList<TableZone> named{zone("VIP"), zone("VIP Room"), zone("Hut")};
    EXPECT_EQ(zoneOfKey(" VIP Room 2 ", named)->name, "VIP Room");
    EXPECT_EQ(zoneOfKey("VIP 2", named)->name, "VIP");
    EXPECT_FALSE(zoneOfKey("7", {zone("VIP")}));
    EXPECT_FALSE(zoneOfKey("VIPRoom", {zone("VIP")}));
    EXPECT_EQ(zoneOfKey("7", {zone("VIP"), zone("A", true), zone("B", true)})->name, "A");
    // Names of equal length keep their list order.
    EXPECT_EQ(zoneOfKey("AB CD 1", {zone("AB"), zone("AB CD"), zone("XY CD")})->name, "AB CD");
}

TEST(TableZone, Reading)
{
    const auto noId = TableZone::fromJson({{"name", " VIP "}});
    ASSERT_TRUE(noId);
    EXPECT_EQ(noId->id, "VIP");
    EXPECT_EQ(noId->name, "VIP");
    EXPECT_EQ(noId->color, 0xFFF57C00);
    EXPECT_EQ(noId->icon, "table");
    EXPECT_FALSE(noId->plain);

    EXPECT_EQ(TableZone::fromJson({{"name", QStringLiteral("ຫ້ອງ VIP").toStdString()}})->icon,
            "room");
    EXPECT_FALSE(TableZone::fromJson({{"name", "x"}, {"plain", "true"}})->plain);
    EXPECT_TRUE(TableZone::fromJson({{"name", "x"}, {"plain", true}})->plain);
    // A charge is rounded, 2.5 to 3, and a negative or text charge reads as 0. Colour is stricter:
    // a fraction is cut off, and text throws.
    EXPECT_EQ(TableZone::fromJson({{"name", "x"}, {"tableCharge", 2.5}})->tableCharge, 3);
    EXPECT_EQ(TableZone::fromJson({{"name", "x"}, {"tableCharge", -4}})->tableCharge, 0);
    EXPECT_EQ(TableZone::fromJson({{"name", "x"}, {"tableCharge", "100"}})->tableCharge, 0);
    EXPECT_EQ(TableZone::fromJson({{"name", "x"}, {"color", 4281236786.9}})->color, 4281236786);
    EXPECT_FALSE(TableZone::fromJson({{"name", "x"}, {"timeRate", {{"perHour", 0}}}})->timeRate);
    EXPECT_EQ(TableZone::fromJson({{"name", 12}})->name, "12");
    EXPECT_FALSE(TableZone::fromJson({{"name", "  "}}));
    EXPECT_FALSE(TableZone::fromJson("VIP"));
    EXPECT_THROW(TableZone::fromJson({{"name", "x"}, {"color", "red"}}), base::DecodeError);
}

TEST(TableZone, JsonRoundTrip)
{
    // Compared as text, so key order counts. A false plain flag, a zero charge and an absent time
    // rate are left out, while icon and colour are written even at their defaults.
    EXPECT_EQ(base::dumpJson(zone("VIP", false, "1-4").toJson()),
            R"({"id":"VIP","name":"VIP","numbers":"1-4","icon":"table","color":4294278144})");
    TableZone full = zone("K", true, "1-3");
    full.tableCharge = 50000;
    full.timeRate = TimeRate{60000};
    EXPECT_EQ(base::dumpJson(full.toJson()),
            R"({"id":"K","name":"K","numbers":"1-3","icon":"table","color":4294278144,)"
            R"("plain":true,"tableCharge":50000,"timeRate":{"perHour":60000,"blockMin":15}})");
    EXPECT_EQ(TableZone::fromJson(full.toJson()), full);

    // Id and plain cannot be changed this way, and an empty time rate clears the old one rather
    // than keeping it.
    const TableZone copy = full.copyWith("L", "5", "hut", 1, 0, std::nullopt);
    EXPECT_EQ(copy.id, "K");
    EXPECT_TRUE(copy.plain);
    EXPECT_EQ(copy.name, "L");
    EXPECT_FALSE(copy.timeRate);

    const QList<TableZone> zones{full, zone("VIP")};
    EXPECT_EQ(zonesFromJson(zonesToJson(zones), "", ""), zones);
}

TEST(TableZone, ListReaders)
{
    const QList<TableZone> legacyOnly{legacyZone("ຫ້ອງ", "1-3")};
    const char *broken[] = {"", "not json", "{}", "[]", "[1, \"x\"]",
            R"([{"name":"VIP","color":"red"}])", R"([{"name":"  "}])"};
    // A bad colour ends in the legacy zone here, whereas zonesFromConfig lets the decode error
    // through.
    for (const char *text : broken)
        EXPECT_EQ(zonesFromJson(text, "1-3", QStringLiteral("ຫ້ອງ")), legacyOnly) << text;

    const base::Json config = {{"unitLabel", QStringLiteral("ຫ້ອງ").toStdString()},
            {"tableNumbers", "1-3"}, {"tableZones", base::Json::array()}};
    EXPECT_EQ(zonesFromConfig(config), legacyOnly);
    EXPECT_EQ(zonesFromConfig(nullptr), QList<TableZone>{legacyZone("", "")});
    // An entry that is not an object is skipped, so the 3 is dropped and two zones remain.
    EXPECT_EQ(zonesFromConfig({{"tableZones", {{{"name", "A"}}, 3, {{"name", "B"}}}}}).size(), 2);
    EXPECT_THROW(zonesFromConfig({{"tableZones", {{{"name", "A"}, {"color", "x"}}}}}),
            base::DecodeError);
}

TEST(TableZone, IconsAndPresets)
{
    ASSERT_EQ(zoneIcons().size(), 12);
    EXPECT_EQ(zoneIcons()[5].key, "karaoke");
    // An unknown icon key still gets a glyph, the one for a table.
    EXPECT_EQ(zoneGlyph("snooker"), "sports_baseball");
    EXPECT_EQ(zoneGlyph("rocket"), "table_restaurant");
    EXPECT_EQ(zonePresets().size(), 7);
    EXPECT_EQ(defaultZoneIcon(QStringLiteral("ຕູບ ລິມນ້ຳ")), "hut");
    EXPECT_EQ(defaultZoneIcon("Patio"), "table");
}
