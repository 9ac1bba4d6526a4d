#include "core/staff/staff_pin.h"

#include "base/prefs.h"
#include "base/random.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

using base::Json;

// Low work factor for tests that only need some hash in the current form.
QString quickHash(const QString &shop, const QString &uid, const QString &pin)
{
    base::SeededRandom random(7);
    return core::pinHash(shop, uid, pin, random, 1000);
}

TEST(StaffPin, ValidPinIsFourToSixDigits)
{
    const struct
    {
        const char *pin;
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
    EXPECT_EQ(pins[3].role, QStringLiteral("Cashier"));
    EXPECT_TRUE(core::staffPinsOf(Json{{"staffPins", Json::array({1, 2})}}).empty());
    EXPECT_TRUE(core::staffPinsOf(Json()).empty());
}

TEST(StaffPin, SwitchNeedsFlagAdminAndAnotherRole)
{
    const Json admin = {{"name", "O"}, {"role", "Admin"}, {"pin", "h"}};
    const Json cashier = {{"name", "C"}, {"pin", "h"}};
    EXPECT_TRUE(core::pinSwitchOn(
            Json{{"pinSwitch", true}, {"staffPins", {{"a", admin}, {"c", cashier}}}}));
    EXPECT_FALSE(core::pinSwitchOn(Json{{"pinSwitch", true}, {"staffPins", {{"a", admin}}}}));
    EXPECT_FALSE(core::pinSwitchOn(Json{{"pinSwitch", true}, {"staffPins", {{"c", cashier}}}}));
    EXPECT_FALSE(core::pinSwitchOn(
            Json{{"pinSwitch", "true"}, {"staffPins", {{"a", admin}, {"c", cashier}}}}));
    EXPECT_FALSE(core::pinSwitchOn(Json()));
}

TEST(StaffPin, HashIsSaltedPerEntryAndBoundToShopAndUser)
{
    base::SecureRandom secure;
    const QString h1 = core::pinHash(
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"), secure);
    const QString h2 = core::pinHash(
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"), secure);
    EXPECT_TRUE(h1.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_NE(h1, h2); // fresh salt each time
    EXPECT_TRUE(core::isCurrentPinHash(h1));

    const Json config = {{"staffPins",
            {{"u1", {{"name", "Noy"}, {"pin", h1.toStdString()}}},
                    {"u2", {{"name", "Copy"}, {"pin", h1.toStdString()}}}}}};
    EXPECT_TRUE(core::checkPin(
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234")));
    EXPECT_FALSE(core::checkPin(
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1235")));
    EXPECT_FALSE(core::checkPin(
            config, QStringLiteral("shop2"), QStringLiteral("u1"), QStringLiteral("1234")));
    // The same hash copied to another user's entry does not open the till for that user.
    EXPECT_FALSE(core::checkPin(
            config, QStringLiteral("shop1"), QStringLiteral("u2"), QStringLiteral("1234")));
    EXPECT_FALSE(core::checkPin(
            config, QStringLiteral("shop1"), QStringLiteral("nobody"), QStringLiteral("1234")));
    EXPECT_FALSE(core::verifyPin(
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"))
                         .upgradedPins.has_value());
}

TEST(StaffPin, LegacyHashIsAcceptedOnceAndRewritten)
{
    // The first form: SHA-256 of salt, shop, uid and PIN.
    const QString legacy = core::legacyPinHash(
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"));
    EXPECT_EQ(legacy,
            QString::fromLatin1(QCryptographicHash::hash(
                    QByteArrayLiteral("zq7w-kt3x|shop1|u1|4321"), QCryptographicHash::Sha256)
                                        .toHex()));
    Json config = {{"staffPins",
            {{"u1", {{"name", "Noy"}, {"role", "Manager"}, {"pin", legacy.toStdString()}}},
                    {"u2", {{"name", "Other"}, {"pin", "x"}}}}}};

    EXPECT_FALSE(core::verifyPin(
            config, QStringLiteral("shop2"), QStringLiteral("u1"), QStringLiteral("4321"))
                         .ok);
    // Without a secure source to salt a new hash from, the entry is accepted and kept.
    const core::PinCheck kept = core::verifyPin(
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"));
    EXPECT_TRUE(kept.ok);
    EXPECT_FALSE(kept.upgradedPins.has_value());
    base::SecureRandom secure;
    core::PinSettings settings;
    settings.random = &secure;
    const core::PinCheck first = core::verifyPin(
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"), settings);
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(first.upgradedPins.has_value());
    const Json &pins = *first.upgradedPins;
    EXPECT_EQ(pins["u2"], config["staffPins"]["u2"]);
    EXPECT_EQ(pins["u1"]["name"], "Noy");
    EXPECT_EQ(pins["u1"]["role"], "Manager");
    const QString rewritten = QString::fromStdString(pins["u1"]["pin"].get<std::string>());
    EXPECT_TRUE(core::isCurrentPinHash(rewritten));

    config["staffPins"] = pins; // the caller writes the new value
    const core::PinCheck second = core::verifyPin(
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("4321"), settings);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.upgradedPins.has_value());
    EXPECT_FALSE(core::checkPin(
            config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1111")));
}

TEST(StaffPin, LegacySaltComesFromTheSetting)
{
    const QString salt = QStringLiteral("other-salt|");
    const QString legacy = core::legacyPinHash(
            QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("5555"), salt);
    const Json config = {{"staffPins", {{"u", {{"pin", legacy.toStdString()}}}}}};
    EXPECT_FALSE(core::checkPin(
            config, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("5555")));
    base::MemoryPrefs prefs;
    EXPECT_EQ(core::PinSettings::fromPrefs(prefs).legacySalt, QStringLiteral("zq7w-kt3x|"));
    prefs.setString(core::PinSettings::legacySaltKey(), salt);
    EXPECT_TRUE(core::checkPin(config, QStringLiteral("s"), QStringLiteral("u"),
            QStringLiteral("5555"), core::PinSettings::fromPrefs(prefs)));
}

TEST(StaffPin, MalformedStoredHashesNeverMatch)
{
    const QString good =
            quickHash(QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("1234"));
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
        EXPECT_FALSE(core::checkPin(
                config, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("1234")));
    }
    const Json ok = {{"staffPins", {{"u", {{"pin", good.toStdString()}}}}}};
    EXPECT_TRUE(
            core::checkPin(ok, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("1234")));
    EXPECT_FALSE(
            core::checkPin(ok, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("12345")));
}

TEST(StaffPin, MergedPinsReplacesOrRemovesOneEntry)
{
    const Json config = {{"staffPins",
            {{"a", {{"name", "A"}, {"role", "Admin"}, {"pin", "h"}}},
                    {"b", {{"name", "B"}, {"role", "Cashier"}, {"pin", "h"}}}, {"junk", 5}}}};
    EXPECT_EQ(
            core::mergedPins(config, QStringLiteral("b")), (Json{{"a", config["staffPins"]["a"]}}));
    core::StaffPin p{QStringLiteral("b"), QStringLiteral("Bee"), QStringLiteral("Manager"),
            QStringLiteral("h2")};
    const Json merged = core::mergedPins(config, QStringLiteral("b"), p);
    EXPECT_EQ(base::dumpJson(merged["b"]),
            QByteArray(R"({"name":"Bee","role":"Manager","pin":"h2"})"));
    EXPECT_FALSE(merged.contains("junk"));
    EXPECT_EQ(core::mergedPins(Json(), QStringLiteral("z"), p).size(), 1u);
}

} // namespace
