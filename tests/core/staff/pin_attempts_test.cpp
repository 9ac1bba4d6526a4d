/*
 * Exercises the throttle on PIN entry: wrong PINs are counted per shop and user, and from the
 * fifth on each one starts a longer wait. A test builds a shop config with hashed PINs, feeds
 * entries to tryPin and moves a hand-driven clock to step through the waits. Clock and prefs are
 * shared between two PinAttempts objects to stand for a program restart.
 */
#include "core/staff/pin_attempts.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/staff/staff_pin.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using Outcome = core::PinAttempts::Outcome;

// The derivation of this test program's own crypto module.
core::PinKeys attemptsTestKeys()
{
    return core::PinKeys(testsupport::programModules());
}

Json shopWithPin(const QString &uid, const QString &pin)
{
    // The fixed seed makes the salt repeatable, and 1000 rounds keep hashing quick. Checking needs
    // neither, since the stored string carries its own salt and round count.
    base::SeededRandom random(3);
    const QString hash =
            core::pinHash(attemptsTestKeys(), QStringLiteral("s"), uid, pin, random, 1000);
    return Json{{"staffPins", {{uid.toStdString(), {{"name", "N"}, {"pin", hash.toStdString()}}}}}};
}

TEST(PinAttempts, WaitGrowsAfterFiveWrongPins)
{
    EXPECT_EQ(core::PinAttempts::waitAfter(4), 0);
    EXPECT_EQ(core::PinAttempts::waitAfter(5), 30000);
    EXPECT_EQ(core::PinAttempts::waitAfter(6), 60000);
    // These values fit a doubling from 30 s at the fifth failure: 30000 * 2^(8-5) = 240000. The
    // last check shows the ceiling of 15 minutes.
    EXPECT_EQ(core::PinAttempts::waitAfter(8), 240000);
    EXPECT_EQ(core::PinAttempts::waitAfter(50), 15 * 60000);
}

TEST(PinAttempts, WrongPinsMakeThePadWaitPerCashier)
{
    base::ManualClock clock;
    base::MemoryPrefs prefs;
    core::PinAttempts attempts(clock, attemptsTestKeys(), &prefs);
    const QString s = QStringLiteral("s");
    const QString u = QStringLiteral("u1");
    Json config = shopWithPin(u, QStringLiteral("2468"));
    // Adds u2 beside u1 in the same map, so that both cashiers can be tried against one config.
    config["staffPins"].update(
            shopWithPin(QStringLiteral("u2"), QStringLiteral("1357"))["staffPins"]);

    for (int i = 1; i <= 4; ++i) {
        const auto r = attempts.tryPin(config, s, u, QStringLiteral("0000"));
        EXPECT_EQ(r.outcome, Outcome::Rejected);
        EXPECT_EQ(r.waitMs, 0);
    }
    // Entries that cannot be a PIN are refused without counting.
    EXPECT_EQ(attempts.tryPin(config, s, u, QStringLiteral("12")).outcome, Outcome::Rejected);
    EXPECT_EQ(attempts.failures(s, u), 4);

    auto fifth = attempts.tryPin(config, s, u, QStringLiteral("0000"));
    EXPECT_EQ(fifth.outcome, Outcome::Rejected);
    EXPECT_EQ(fifth.waitMs, 30000);
    // While waiting even the right PIN is not checked.
    clock.advance(10000);
    auto waiting = attempts.tryPin(config, s, u, QStringLiteral("2468"));
    EXPECT_EQ(waiting.outcome, Outcome::Waiting);
    EXPECT_EQ(waiting.waitMs, 20000);
    // Another cashier is not held up.
    EXPECT_EQ(attempts.tryPin(config, s, QStringLiteral("u2"), QStringLiteral("1357")).outcome,
            Outcome::Accepted);

    // The count survives a restart of the program.
    core::PinAttempts restarted(clock, attemptsTestKeys(), &prefs);
    // 30000 less the 10000 already passed: the remaining time is restored along with the count.
    EXPECT_EQ(restarted.waitMs(s, u), 20000);
    clock.advance(20000);
    // The wait ends exactly at 30000, so this entry is checked. It is failure six, hence 60000;
    // the right PIN tried during the wait was not counted.
    EXPECT_EQ(restarted.tryPin(config, s, u, QStringLiteral("1111")).waitMs, 60000);
    clock.advance(60000);
    EXPECT_EQ(restarted.tryPin(config, s, u, QStringLiteral("2468")).outcome, Outcome::Accepted);
    EXPECT_EQ(restarted.failures(s, u), 0);
    // Success with no other failures on record removes the whole prefs key instead of leaving an
    // empty record.
    EXPECT_FALSE(prefs.contains(core::PinAttempts::prefsKey()));
}

TEST(PinAttempts, ClockSetBackDoesNotStretchTheWait)
{
    base::ManualClock clock(1'000'000'000);
    core::PinAttempts attempts(clock, attemptsTestKeys());
    const Json config = shopWithPin(QStringLiteral("u"), QStringLiteral("2468"));
    for (int i = 0; i < 5; ++i)
        attempts.tryPin(config, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("9999"));
    clock.setNowMs(1'000);
    // Subtracting the new time from the old deadline would give 1,000,029,000 ms; the result is
    // held to the 30000 earned by five failures.
    EXPECT_EQ(attempts.waitMs(QStringLiteral("s"), QStringLiteral("u")), 30000);
}

TEST(PinAttempts, AcceptedLegacyEntryHandsBackTheRewrite)
{
    base::ManualClock clock;
    core::PinAttempts attempts(clock, attemptsTestKeys());
    const QString legacy =
            core::legacyPinHash(QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("8080"));
    const Json config = {{"staffPins", {{"u", {{"name", "N"}, {"pin", legacy.toStdString()}}}}}};
    base::SeededRandom random(5);
    core::PinSettings settings;
    // Settings keep a pointer, so the random source has to outlive the tryPin call. It supplies
    // the salt for the rewritten hash.
    settings.random = &random;
    const auto r = attempts.tryPin(
            config, QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("8080"), settings);
    EXPECT_EQ(r.outcome, Outcome::Accepted);
    // The config is const here: the new map comes back in the result, and storing it is left to
    // the caller.
    ASSERT_TRUE(r.upgradedPins.has_value());
    EXPECT_TRUE(core::isCurrentPinHash(
            QString::fromStdString((*r.upgradedPins)["u"]["pin"].get<std::string>())));
}

} // namespace
