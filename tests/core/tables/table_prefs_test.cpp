// The spots' device preferences read through their one declaration: the default spot word,
// trimming, values of the wrong kind, and the zones written with the plan read back.

#include "core/tables/table_prefs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TablePrefs, TheSpotWordAndListReadWithTheirDefaults)
{
    struct Case
    {
        const char *what;
        // nullopt leaves the key unwritten, which is a different case from a stored blank. Holding
        // Json instead of text lets a case store a number or an array.
        std::optional<base::Json> unit;
        std::optional<base::Json> numbers;
        QString wantUnit;
        QString wantNumbers;
    };
    const Case cases[] = {
            {"never written", std::nullopt, std::nullopt, u"ໂຕະ"_s, QString()},
            {"blank word", base::Json("  "), base::Json(" 1-4 "), u"ໂຕະ"_s, u"1-4"_s},
            {"own word", base::Json("ຫ້ອງ"), base::Json("A1, A2"), u"ຫ້ອງ"_s, u"A1, A2"_s},
            {"not text", base::Json(5), base::Json::array(), u"ໂຕະ"_s, QString()},
    };
    for (const Case &c : cases) {
        // A fresh store for each case, or a word written by one would still be there for a case
        // that needs the key unset.
        base::MemoryPrefs prefs;
        if (c.unit)
            prefs.setValue(u"unit_label"_s, *c.unit);
        if (c.numbers)
            prefs.setValue(u"table_numbers"_s, *c.numbers);
        const core::TablePlan plan = core::readTablePlan(prefs);
        EXPECT_EQ(plan.unitLabel, c.wantUnit) << c.what;
        EXPECT_EQ(plan.tableNumbers, c.wantNumbers) << c.what;
        // With no zones stored, the plan still holds one zone built from the number list, even
        // when that list is empty; `zonesSaved` tells it from a stored one.
        EXPECT_FALSE(plan.zonesSaved) << c.what;
        ASSERT_EQ(plan.zones.size(), 1) << c.what << ": the legacy zone";
        EXPECT_EQ(plan.zones[0].numbers, c.wantNumbers) << c.what;
    }
}

TEST(TablePrefs, SavedZonesReadBackAsWritten)
{
    base::MemoryPrefs prefs;
    core::TableZone garden = core::legacyZone(u"ໂຕະ"_s, u"1-3"_s);
    garden.id = u"z1"_s;
    garden.name = u"ສວນ"_s;
    core::TableZone hall = garden;
    hall.id = u"z2"_s;
    hall.name = u"ຫ້ອງແອ"_s;
    hall.numbers = u"A1-A4"_s;
    // The stored zones go before the plain list "1-3": two zones come back, not the single legacy
    // one.
    core::writeTablePlan(prefs, {garden, hall}, u"ຫ້ອງ"_s, u"1-3"_s);

    const core::TablePlan plan = core::readTablePlan(prefs);
    EXPECT_TRUE(plan.zonesSaved);
    EXPECT_EQ(plan.unitLabel, u"ຫ້ອງ"_s);
    ASSERT_EQ(plan.zones.size(), 2);
    EXPECT_EQ(plan.zones[1].name, u"ຫ້ອງແອ"_s);
    EXPECT_EQ(plan.zones[1].numbers, u"A1-A4"_s);
    // Read as a string, so the zones must be stored as the very text `zonesToJson` gives.
    EXPECT_EQ(prefs.getString(u"table_zones"_s), core::zonesToJson({garden, hall})) << "the stored form is kept";
}
