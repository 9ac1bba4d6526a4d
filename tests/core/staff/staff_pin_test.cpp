/*
 * Pins down how staff PINs are hashed, stored, read, checked and replaced inside the shop config's
 * "staffPins" map. A PIN is turned into a string holding form, rounds, salt and derived key;
 * checking derives the key again for the given shop and user through PinKeys and compares the
 * bytes. Entries in the older SHA-256 form are still accepted, and verifyPin can then hand back a
 * whole new map for the caller to store. The tests share one PinKeys object built from the test
 * program's modules, and low round counts keep most of them fast.
 */
#include "core/staff/staff_pin.h"

#include "base/prefs.h"
#include "base/error.h"
#include "base/random.h"
#include "core/staff/pin_keys.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

using base::Json;

// The derivation of this test program's own crypto module.
const core::PinKeys &staffPinTestKeys()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid in
    // every test.
    static const core::PinKeys keys(testsupport::programModules());
    return keys;
}

// Low work factor for tests that only need some hash in the current form.
QString quickHash(const QString &shop, const QString &uid, const QString &pin)
{
    // A fixed seed gives the same salt on each call, so equal arguments produce equal strings.
    // Tests that need differing salts use SecureRandom instead.
    base::SeededRandom random(7);
    return core::pinHash(staffPinTestKeys(), shop, uid, pin, random, 1000);
}

TEST(StaffPin, ValidPinIsFourToSixDigits)
{
    const struct
    {
        const char *pin;
        // Both length limits are tried from inside and outside. Nothing is trimmed, and the last
        // case holds four Arabic-Indic digits: Unicode counts them as digits, but a PIN takes 0 to
        // 9 only.
        bool ok;
    } cases[] = {{"1234", true}, {"123456", true}, {"123", false}, {"1234567", false},
            {"12a4", false}, {" 1234", false}, {"", false}, {"١٢٣٤", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pin);
        EXPECT_EQ(core::validPin(QString::fromUtf8(c.pin)), c.ok);
    }
}

TEST(StaffPin, EntriesAreReadSkippedAndSorted)
{
    // Six entries go in and four come out: the one with an empty PIN and the one that is no map
    // are skipped. Order is by role, Admin then Manager then Cashier, with a1 ahead of a2 although
    // a2 is written first.
    const Json config = {{"staffPins",
            {{"c1", {{"name", "Bee"}, {"pin", "h1"}}},
                    {"a2", {{"name", "Zed"}, {"role", "Admin"}, {"pin", "h2"}}},
                    {"m1", {{"name", "Ann"}, {"role", "Manager"}, {"pin", "h3"}}},
                    {"nopin", {{"name", "X"}, {"pin", ""}}}, {"text", "not a map"},
                    {"a1", {{"name", "Yai"}, {"role", "Admin"}, {"pin", "h4"}}}}}};
    const auto pins = core::staffPinsOf(config);
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[0].uid, QStringLiteral("a1"));
    EXPECT_EQ(pins[1].uid, QStringLiteral("a2"));
    EXPECT_EQ(pins[2].uid, QStringLiteral("m1"));
    EXPECT_EQ(pins[3].uid, QStringLiteral("c1"));
    // The entry for c1 has no role; reading it fills in Cashier, the role with the lowest rank in
    // this order.
    EXPECT_EQ(pins[3].role, QStringLiteral("Cashier"));
    // A list in place of the map, or a null config, reads as no staff rather than as an error.
    EXPECT_TRUE(core::staffPinsOf(Json{{"staffPins", Json::array({1, 2})}}).empty());
    EXPECT_TRUE(core::staffPinsOf(Json()).empty());
}

TEST(StaffPin, SwitchNeedsFlagAdminAndAnotherRole)
{
    const Json admin = {{"name", "O"}, {"role", "Admin"}, {"pin", "h"}};
    // No role is given, so this entry counts as a Cashier and serves as the other role beside the
    // Admin.
    const Json cashier = {{"name", "C"}, {"pin", "h"}};
    EXPECT_TRUE(core::pinSwitchOn(
            Json{{"pinSwitch", true}, {"staffPins", {{"a", admin}, {"c", cashier}}}}));
    EXPECT_FALSE(core::pinSwitchOn(Json{{"pinSwitch", true}, {"staffPins", {{"a", admin}}}}));
    EXPECT_FALSE(core::pinSwitchOn(Json{{"pinSwitch", true}, {"staffPins", {{"c", cashier}}}}));
    // The flag must be a JSON boolean; the text "true" leaves switching off even with both roles
    // present.
    EXPECT_FALSE(core::pinSwitchOn(
            Json{{"pinSwitch", "true"}, {"staffPins", {{"a", admin}, {"c", cashier}}}}));
    EXPECT_FALSE(core::pinSwitchOn(Json()));
}

TEST(StaffPin, HashIsSaltedPerEntryAndBoundToShopAndUser)
{
    // No round count is passed below, so these two hashes run at the default of 600000 rounds, far
    // slower than the 1000 used elsewhere.
    base::SecureRandom secure;
    const QString h1 = core::pinHash(staffPinTestKeys(), 
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"), secure);
    const QString h2 = core::pinHash(staffPinTestKeys(), 
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"), secure);
    EXPECT_TRUE(h1.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_NE(h1, h2); // fresh salt each time
    EXPECT_TRUE(core::isCurrentPinHash(h1));

    // Both users hold the very same string. Shop and user id go into the derivation, so it
    // verifies for u1 in shop1 alone.
    const Json config = {{"staffPins",
            {{"u1", {{"name", "Noy"}, {"pin", h1.toStdString()}}},
                    {"u2", {{"name", "Copy"}, {"pin", h1.toStdString()}}}}}};
    EXPECT_TRUE(core::checkPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234")));
    EXPECT_FALSE(core::checkPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1235")));
    EXPECT_FALSE(core::checkPin(staffPinTestKeys(), 
            config, QStringLiteral("shop2"), QStringLiteral("u1"), QStringLiteral("1234")));
    // The same hash copied to another user's entry does not open the till for that user.
    EXPECT_FALSE(core::checkPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u2"), QStringLiteral("1234")));
    EXPECT_FALSE(core::checkPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("nobody"), QStringLiteral("1234")));
    // The entry is already in the current form, so a successful check has nothing to hand back.
    EXPECT_FALSE(core::verifyPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"))
                         .upgradedPins.has_value());
}

TEST(StaffPin, LegacyHashIsAcceptedOnceAndRewritten)
{
    // The first form: SHA-256 of salt, shop, uid and PIN.
    const QString legacy = core::legacyPinHash(
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"));
    // Recomputes the digest with Qt alone, which fixes the field order, the separators and the
    // lowercase hex. Changing any of them would lock out entries already stored in this form.
    EXPECT_EQ(legacy,
            QString::fromLatin1(QCryptographicHash::hash(
                    QByteArrayLiteral("zq7w-kt3x|shop1|u1|4321"), QCryptographicHash::Sha256)
                                        .toHex()));
    // The second entry is there to show that rewriting one user leaves the others as they were;
    // its PIN text need not be valid for that.
    Json config = {{"staffPins",
            {{"u1", {{"name", "Noy"}, {"role", "Manager"}, {"pin", legacy.toStdString()}}},
                    {"u2", {{"name", "Other"}, {"pin", "x"}}}}}};

    // The older form is bound to the shop as well: the right user and PIN fail under another shop
    // id.
    EXPECT_FALSE(core::verifyPin(staffPinTestKeys(), 
            config, QStringLiteral("shop2"), QStringLiteral("u1"), QStringLiteral("4321"))
                         .ok);
    // Without a secure source to salt a new hash from, the entry is accepted and kept.
    const core::PinCheck kept = core::verifyPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"));
    EXPECT_TRUE(kept.ok);
    EXPECT_FALSE(kept.upgradedPins.has_value());
    base::SecureRandom secure;
    core::PinSettings settings;
    // A random source in the settings is what enables the rewrite. It is held by pointer, so it
    // must live through both verifyPin calls that use these settings.
    settings.random = &secure;
    const core::PinCheck first = core::verifyPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"), settings);
    ASSERT_TRUE(first.ok);
    // Stops the test here if no map came back, because the next line dereferences the optional.
    ASSERT_TRUE(first.upgradedPins.has_value());
    // Refers into `first`, which therefore has to stay in scope while the map is read and copied.
    const Json &pins = *first.upgradedPins;
    // The returned map is complete, not a patch: it replaces "staffPins" as a whole, so other
    // entries and the user's name and role have to be in it.
    EXPECT_EQ(pins["u2"], config["staffPins"]["u2"]);
    EXPECT_EQ(pins["u1"]["name"], "Noy");
    EXPECT_EQ(pins["u1"]["role"], "Manager");
    const QString rewritten = QString::fromStdString(pins["u1"]["pin"].get<std::string>());
    EXPECT_TRUE(core::isCurrentPinHash(rewritten));

    config["staffPins"] = pins; // the caller writes the new value
    const core::PinCheck second = core::verifyPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"), settings);
    EXPECT_TRUE(second.ok);
    // The same settings still allow a rewrite, but the entry is now current, so it is offered just
    // once and only if the caller saved it.
    EXPECT_FALSE(second.upgradedPins.has_value());
    EXPECT_FALSE(core::checkPin(staffPinTestKeys(), 
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1111")));
}

TEST(StaffPin, LegacySaltComesFromTheSetting)
{
    // The trailing bar belongs to the salt: the hash joins salt and shop directly, and the
    // separators it adds itself start after the shop.
    const QString salt = QStringLiteral("other-salt|");
    const QString legacy = core::legacyPinHash(
            QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("5555"), salt);
    const Json config = {{"staffPins", {{"u", {{"pin", legacy.toStdString()}}}}}};
    // With default settings the check uses the built-in salt, so a hash made with another one
    // fails.
    EXPECT_FALSE(core::checkPin(staffPinTestKeys(), 
            config, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("5555")));
    base::MemoryPrefs prefs;
    // Prefs without the key fall back to the built-in salt; setting the key below replaces it.
    EXPECT_EQ(core::PinSettings::fromPrefs(prefs).legacySalt, QStringLiteral("zq7w-kt3x|"));
    prefs.setString(core::PinSettings::legacySaltKey(), salt);
    EXPECT_TRUE(core::checkPin(staffPinTestKeys(), config, QStringLiteral("s"), QStringLiteral("u"),
            QStringLiteral("5555"), core::PinSettings::fromPrefs(prefs)));
}

TEST(StaffPin, MalformedStoredHashesNeverMatch)
{
    const QString good =
            quickHash(QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("1234"));
    // Each entry breaks one thing: zero rounds, a huge round count, a salt that is not base64, a
    // shortened key, a bare PIN, and an older hash in upper case. section(u'$', 2) keeps salt and
    // key, section(u'$', 3) the key alone. The huge count has to be refused before deriving, or
    // the check would run for a very long time.
    const QStringList bad = {
            QStringLiteral("pbkdf2-sha256$0$") + good.section(u'$', 2),
            QStringLiteral("pbkdf2-sha256$999999999$") + good.section(u'$', 2),
            QStringLiteral("pbkdf2-sha256$1000$!!$") + good.section(u'$', 3),
            good.left(good.size() - 4),
            QStringLiteral("1234"),
            core::legacyPinHash(QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("1234"))
                    .toUpper(),
    };
    for (const QString &stored : bad) {
        SCOPED_TRACE(stored.toStdString());
        const Json config = {{"staffPins", {{"u", {{"pin", stored.toStdString()}}}}}};
        // The PIN is the right one for `good`, so a refusal can only come from the damage to the
        // stored string.
        EXPECT_FALSE(core::checkPin(staffPinTestKeys(), 
                config, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("1234")));
    }
    // The undamaged string passes in the same setup, which shows that the loop above failed for
    // the intended reason.
    const Json ok = {{"staffPins", {{"u", {{"pin", good.toStdString()}}}}}};
    EXPECT_TRUE(
            core::checkPin(staffPinTestKeys(), ok, QStringLiteral("s"), QStringLiteral("u"),
                    QStringLiteral("1234")));
    // A valid PIN that merely begins with the right one is refused: the whole entry is compared,
    // not a prefix.
    EXPECT_FALSE(
            core::checkPin(staffPinTestKeys(), ok, QStringLiteral("s"), QStringLiteral("u"),
                    QStringLiteral("12345")));
}

TEST(StaffPin, KeysComeFromTheCryptoModuleAsBefore)
{
    // Known vectors of PBKDF2-HMAC-SHA256 through the module.
    const struct
    {
        int iterations;
        int keyBytes;
        const char *hex;
    } vectors[] = {
            {1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
            {2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
    };
    for (const auto &v : vectors) {
        SCOPED_TRACE(v.iterations);
        // Checks raw derivation against published results, apart from the stored format. Two round
        // counts catch a module that ignores the iteration argument.
        EXPECT_EQ(staffPinTestKeys()
                          .pbkdf2Sha256(QByteArrayLiteral("password"), QByteArrayLiteral("salt"),
                                  v.iterations, v.keyBytes)
                          .toHex(),
                QByteArray(v.hex));
    }
    // A verifier stored by an earlier build (salt 01..10, 1000 rounds) still opens the till.
    const Json stored = {{"staffPins",
            {{"u1", {{"pin", "pbkdf2-sha256$1000$AQIDBAUGBwgJCgsMDQ4PEA==$"
                             "AtiryMwYo+6cryBXMxiPauYAuhMRuDZEcuS4Et2kbsM="}}}}}};
    // Hash strings live in shop data, so this fixed one guards compatibility: a change to the
    // derivation input or the encoding would fail here even if new hashes still verified against
    // themselves.
    EXPECT_TRUE(core::checkPin(staffPinTestKeys(), stored, QStringLiteral("shop1"),
            QStringLiteral("u1"), QStringLiteral("1234")));
    // The same digits with two swapped are refused, so their order matters.
    EXPECT_FALSE(core::checkPin(staffPinTestKeys(), stored, QStringLiteral("shop1"),
            QStringLiteral("u1"), QStringLiteral("1243")));
    // Without the module a PIN is neither hashed nor checked, and the error names the file.
    const core::PinKeys none;
    base::SeededRandom random(1);
    EXPECT_THROW(core::pinHash(none, QStringLiteral("s"), QStringLiteral("u"),
                         QStringLiteral("1234"), random, 1000),
            base::Error);
    // Caught by hand because the message is inspected, which EXPECT_THROW does not allow. The PIN
    // and entry are valid, so this also shows that a missing module is reported by exception and
    // not as a wrong PIN.
    try {
        core::checkPin(none, stored, QStringLiteral("shop1"), QStringLiteral("u1"),
                QStringLiteral("1234"));
        // Reached only if checkPin returned; without it a missing exception would pass unnoticed.
        ADD_FAILURE() << "checked without the module";
    } catch (const base::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("vexlo_crypto")))
                << e.what();
    }
}

TEST(StaffPin, SameBytesNeedsEqualLengthAndContents)
{
    const struct
    {
        QByteArray a, b;
        // Differences at the last and at the first byte both count, as does a shorter input. Two
        // empty arrays do not match, so a key that came out empty can never be taken as equal to
        // another empty one.
        bool same;
    } cases[] = {{"abcd", "abcd", true}, {"abcd", "abce", false}, {"xbcd", "abcd", false},
            {"abc", "abcd", false}, {"", "", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(core::samePinBytes(c.a, c.b), c.same);
    }
}

TEST(StaffPin, MergedPinsReplacesOrRemovesOneEntry)
{
    // The "junk" entry is not a map; both merges below drop it while rebuilding the map.
    const Json config = {{"staffPins",
            {{"a", {{"name", "A"}, {"role", "Admin"}, {"pin", "h"}}},
                    {"b", {{"name", "B"}, {"role", "Cashier"}, {"pin", "h"}}}, {"junk", 5}}}};
    // Without a replacement entry the call removes b, leaving a exactly as it was stored.
    EXPECT_EQ(
            core::mergedPins(config, QStringLiteral("b")), (Json{{"a", config["staffPins"]["a"]}}));
    core::StaffPin p{QStringLiteral("b"), QStringLiteral("Bee"), QStringLiteral("Manager"),
            QStringLiteral("h2")};
    const Json merged = core::mergedPins(config, QStringLiteral("b"), p);
    // Compares text, so the order of the written fields is fixed too: name, role, pin.
    EXPECT_EQ(base::dumpJson(merged["b"]),
            QByteArray(R"({"name":"Bee","role":"Manager","pin":"h2"})"));
    EXPECT_FALSE(merged.contains("junk"));
    // A config with no map yet is treated as empty, so the first PIN can be added the same way.
    EXPECT_EQ(core::mergedPins(Json(), QStringLiteral("z"), p).size(), 1u);
}

} // namespace
