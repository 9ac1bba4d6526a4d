// The storefront settings' documents in a real local store: the save merges, keeps unknown
// keys and the QR materials texts stored meanwhile; coupon use counts; blocked phones.

#include "data/storefront/storefront_settings_store.h"

#include "data/repo_fixture.h"
#include "support/money_values.h"

namespace {

using base::Json;
using data::StorefrontSettingsStore;

// Runs the storefront settings store on the fixture's local database and checks what ends up in
// the documents behind it. Saving merges the edited values into the stored document, so that keys
// it does not know and texts written by another screen survive. Coupon use is counted from the
// online orders, and blocked phones are compared in a normalised form, whichever way they were
// typed or stored.
class StorefrontSettingsStoreTest : public repotest::RepoTest
{};

TEST_F(StorefrontSettingsStoreTest, SavesOverTheStoredDocument)
{
    StorefrontSettingsStore store(*shop, clock, testmoney::lak);
    EXPECT_TRUE(store.load().json().empty());
    shop->documents().setDoc(QStringLiteral("config"), QStringLiteral("storefront"),
            Json{{"color", "#E53935"}, {"server", "kept"}, {"qrHeadline", "at opening"}});

    core::StorefrontConfig copy = store.load();
    // This copy is taken before the other screen writes, so it still holds "at opening" as the
    // headline. Saving must not put that old text back over "newer".
    Json sf = copy.json();
    sf["color"] = "#43A047";
    // The QR materials screen stores its texts while the settings are open.
    shop->documents().setDoc(QStringLiteral("config"), QStringLiteral("storefront"),
            Json{{"qrHeadline", "newer"}, {"qrFooter", "foot"}}, data::PosRepository::Merge::Yes);
    QStringList fields;
    // The texts are matched to the fields by position, so the list needs an entry for each field.
    // The first one is the tagline, which is stored without its outer blanks.
    for (size_t i = 0; i < core::kStorefrontFields.size(); ++i)
        fields << QString();
    fields[0] = QStringLiteral(" Fresh fruit ");
    store.save(sf, fields);

    const Json stored =
            *shop->documents().doc(QStringLiteral("config"), QStringLiteral("storefront"));
    EXPECT_EQ(stored["color"], "#43A047");
    EXPECT_EQ(stored["server"], "kept");
    EXPECT_EQ(stored["qrHeadline"], "newer");
    EXPECT_EQ(stored["qrFooter"], "foot");
    EXPECT_EQ(stored["tagline"], "Fresh fruit");
    EXPECT_EQ(stored["updatedMs"], clock.nowMs());
}

TEST_F(StorefrontSettingsStoreTest, CountsCouponsAndKeepsBlockedPhones)
{
    StorefrontSettingsStore store(*shop, clock, testmoney::lak);
    for (const char *status : {"rejected", "new", "new"})
        shop->documents().addDoc(QStringLiteral("online_orders"),
                Json{{"status", status}, {"coupon", Json{{"code", "LIVE20"}}}});
    // Three orders carry the coupon, but the rejected one does not count, which leaves 2. The code
    // is found although it is asked for in small letters.
    EXPECT_EQ(store.couponUsed(QStringLiteral("live20")), 2);

    shop->documents().setDoc(QStringLiteral("config"), QStringLiteral("sf_blocked"),
            Json{{"phones",
                         Json::array({Json{{"phone", "020 5555 1234"}, {"name", "Keo"}}, "junk"})},
                    {"ips", Json::array({Json{{"ip", "10.0.0.1"}}})}});
    // The list has two entries, but "junk" is not an object with a phone and is passed over.
    ASSERT_EQ(store.blockedPhones().size(), 1u);
    // A leading 0 is added, so the number is stored as 020555512.
    store.setBlocked(QStringLiteral("20555512"), true);   // 8 digits, no leading 0
    // The country code 856 gives way to a leading 0 and blanks are ignored, so this is the same
    // number as the stored "020 5555 1234" and removes it.
    store.setBlocked(QStringLiteral("+856 20 5555 1234"), false); // stored with blanks
    const auto phones = store.blockedPhones();
    ASSERT_EQ(phones.size(), 1u);
    EXPECT_EQ(phones[0]["phone"], "020555512");
    EXPECT_EQ(phones[0]["ms"], clock.nowMs());
    EXPECT_EQ(
            (*shop->documents().doc(QStringLiteral("config"), QStringLiteral("sf_blocked")))["ips"],
            Json::array({Json{{"ip", "10.0.0.1"}}}));
    // A text without digits gives no number to block, so the list stays at one entry.
    store.setBlocked(QStringLiteral("--"), true);
    EXPECT_EQ(store.blockedPhones().size(), 1u);
}

} // namespace
