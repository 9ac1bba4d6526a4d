// The settings screen's zone page: it shows the zones this device keeps and saves the edited
// list with the unit word and the spot list as they were.

#include "ui/settings/zone_settings_page.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "ui/tables/table_zones_editor.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace Qt::StringLiterals;

// Builds the page alone, without a navigator, and follows one edit from the editor's signal
// through the page to the preferences.
TEST(ZoneSettingsPage, ShowsTheStoredZonesAndSavesTheEditedList)
{
    base::MemoryPrefs prefs;
    core::TableZone garden;
    garden.id = u"z1"_s;
    garden.name = u"ສວນ"_s;
    garden.numbers = u"1-4"_s;
    prefs.setString(u"table_zones"_s, core::zonesToJson({garden}));
    // The unit word and the spot list sit in keys of their own beside the zones. Saving the zones
    // must leave both as they are, so they get values that can be recognised afterwards.
    prefs.setString(u"unit_label"_s, u"ຫ້ອງ"_s);
    prefs.setString(u"table_numbers"_s, u"1-9"_s);

    // No shop signed in: this device only.
    core::FirebaseFirestore firestore;
    base::ManualClock clock;
    ui::ZoneSettingsPage page(
            QString(), data::ZoneSettingsStore(prefs, firestore), core::ShopCurrency::kip, clock);
    ASSERT_EQ(page.editor()->zones().size(), 1);
    EXPECT_EQ(page.editor()->zones()[0].name, u"ສວນ"_s);

    // A copy with its own id and name; the numbers stay 1-4 as in the first zone.
    core::TableZone hall = garden;
    hall.id = u"z2"_s;
    hall.name = u"ຫ້ອງໂຖງ"_s;
    // Plays the user's edit by emitting the editor's own signal. The page has to give the list
    // back to the editor, which then holds two zones, while the preferences keep one until the
    // save.
    Q_EMIT page.editor()->zonesChanged({garden, hall});
    ASSERT_EQ(page.editor()->zones().size(), 2) << "the editor shows the list it handed over";
    EXPECT_TRUE(prefs.getString(u"table_zones"_s).contains(u"ສວນ"_s));
    EXPECT_FALSE(prefs.getString(u"table_zones"_s).contains(u"ຫ້ອງໂຖງ"_s)) << "nothing saved yet";

    page.findChild<QPushButton *>(u"zoneSettingsSave"_s)->click();
    // Lets pending events run, so a save that finishes later than the click is done before the
    // preferences are read.
    testsupport::spin();
    // Read back through the parser, so the check is on the zones and not on how the JSON is
    // written.
    const QList<core::TableZone> saved
            = core::zonesFromJson(prefs.getString(u"table_zones"_s), QString(), QString());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].name, u"ຫ້ອງໂຖງ"_s);
    EXPECT_EQ(prefs.getString(u"unit_label"_s), u"ຫ້ອງ"_s);
    EXPECT_EQ(prefs.getString(u"table_numbers"_s), u"1-9"_s);
}
