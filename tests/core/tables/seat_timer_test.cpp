/*
 * Checks timed seats from the single clock up to the bill. `TableTimer` works out elapsed time
 * from a start, its pauses and a given now; `SeatTicker` sends the ticks that move a shown time
 * on; `seatTimersOf` reads stored clocks by spot, and `carriedClock` hands one to another spot.
 * `seatServiceLines` then turns the charge and the time into cart lines. Now is passed in or
 * driven by a `ManualClock`, so nothing waits for real seconds.
 */
#include "base/clock.h"
#include "core/money/shop_currency.h"
#include "core/tables/seat_service.h"
#include "core/tables/seat_ticker.h"
#include "core/tables/table_timer.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace core;
using std::chrono::minutes;

namespace {

constexpr qint64 minute = 60000;
const qint64 t0 = 1735689600000;

// Relies on Duration counting milliseconds; the division drops a started minute.
qint64 mins(Duration d)
{
    return d.count() / minute;
}

} // namespace

TEST(TableTimer, PauseAndResume)
{
    // pause and resume return a new timer and leave the old one unchanged, so `paused` can be
    // resumed from different moments below.
    TableTimer t{"VIP 3", t0};
    const TableTimer paused = t.pause(t0 + 10 * minute);
    EXPECT_EQ(mins(paused.elapsed(t0 + 10 * minute)), 10);
    EXPECT_EQ(mins(paused.elapsed(t0 + 500 * minute)), 10);
    EXPECT_EQ(paused.pause(t0 + 12 * minute), paused) << "pausing twice keeps the first pause";

    // Paused at minute 10 and resumed at 15 makes 5 minutes of pause, so minute 16 reads 16 - 5 =
    // 11.
    const TableTimer resumed = paused.resume(t0 + 15 * minute);
    EXPECT_FALSE(resumed.isPaused());
    EXPECT_EQ(resumed.pausedMs, 5 * minute);
    EXPECT_EQ(mins(resumed.elapsed(t0 + 16 * minute)), 11);
    EXPECT_EQ(resumed.resume(t0 + 20 * minute), resumed);

    EXPECT_EQ(paused.resume(t0).pausedMs, 0) << "a resume before the pause adds nothing";
    EXPECT_FALSE(paused.resume(t0).isPaused());
    // A start later than now gives zero, not a negative time.
    EXPECT_EQ(TableTimer({"A", t0 + minute}).elapsed(t0).count(), 0);
}

TEST(TableTimer, Json)
{
    TableTimer t{"VIP 3", t0};
    // Comparing the whole text fixes the key order and the explicit null; `by` is not written
    // while unset.
    EXPECT_EQ(base::dumpJson(t.toJson()),
            R"({"key":"VIP 3","startMs":1735689600000,"pausedMs":0,"pausedAtMs":null})");
    EXPECT_EQ(TableTimer::fromJson(t.toJson()), t);
    t.by = "Noy";
    t.pausedAtMs = t0 + 5;
    EXPECT_EQ(TableTimer::fromJson(t.toJson()), t);

    // A missing or empty key, a start that is not a number, or a value that is not an object gives
    // no timer and does not throw.
    EXPECT_FALSE(TableTimer::fromJson({{"key", ""}, {"startMs", 1}}));
    EXPECT_FALSE(TableTimer::fromJson({{"startMs", 1}}));
    EXPECT_FALSE(TableTimer::fromJson({{"key", "A"}, {"startMs", "1"}}));
    EXPECT_FALSE(TableTimer::fromJson(base::Json::array()));
    // Numbers are read leniently: the key 7 becomes text, and fractions are cut, not rounded, so
    // 12.9 gives 12.
    const auto real = TableTimer::fromJson({{"key", 7}, {"startMs", 12.9}, {"pausedMs", 3.7}});
    ASSERT_TRUE(real);
    EXPECT_EQ(real->key, "7");
    EXPECT_EQ(real->startMs, 12);
    EXPECT_EQ(real->pausedMs, 3);
    // With a valid key and start, a pause field of the wrong kind throws. Reading it as no pause
    // would lengthen the elapsed time unnoticed.
    EXPECT_THROW(TableTimer::fromJson({{"key", "A"}, {"startMs", 1}, {"pausedMs", "x"}}),
            base::DecodeError);
    EXPECT_THROW(TableTimer::fromJson({{"key", "A"}, {"startMs", 1}, {"pausedAtMs", true}}),
            base::DecodeError);
}

TEST(TableTimer, DocIdAndClockText)
{
    // Pinned to a fixed value, because a changed derivation would give the same spot a different
    // id.
    EXPECT_EQ(TableTimer::docId("VIP 3"), "tmac82b0050c362b195123");
    for (const QString &key : {QString(), QStringLiteral("ຫ້ອງ VIP 12"), QString(300, u'x')})
        EXPECT_EQ(TableTimer::docId(key).size(), 22);
    EXPECT_EQ(clockText(Duration(0)), "0:00:00");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours are not padded and run on past a
    // day.
    EXPECT_EQ(clockText(std::chrono::seconds(3725)), "1:02:05");
    EXPECT_EQ(clockText(std::chrono::hours(100)), "100:00:00");
    EXPECT_EQ(clockText(Duration(-5000)), "0:00:00");
}

TEST(SeatTicker, RunsWhileAttached)
{
    // Declared before the ticker that is built on it, so it is destroyed after it.
    base::ManualClock clock(t0);
    SeatTicker ticker(clock);
    int ticks = 0;
    QObject context;
    QObject::connect(&ticker, &SeatTicker::nowChanged, &context, [&] { ++ticks; });

    EXPECT_EQ(ticker.now(), t0);
    // Attachments are counted, but two of them still share one tick a second.
    ticker.attach();
    ticker.attach();
    clock.advance(999);
    EXPECT_EQ(ticks, 0) << "the first tick comes a second after the start";
    EXPECT_EQ(ticker.now(), t0);
    clock.advance(1);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(ticker.now(), t0 + 1000);
    ticker.detach();
    // One attachment is left, so the ticking goes on and three seconds bring the count from 1 to
    // 4.
    clock.advance(3000);
    EXPECT_EQ(ticks, 4);
    ticker.detach();
    EXPECT_FALSE(ticker.isTicking());
    clock.advance(5000);
    EXPECT_EQ(ticks, 4);
    // The ticker's time stays at its last tick although the clock has moved five seconds further.
    EXPECT_EQ(ticker.now(), t0 + 4000);
    // A surplus detach leaves the count at zero, so the next attach starts exactly one timer
    // again.
    ticker.detach();
    EXPECT_EQ(ticker.attachCount(), 0);
    ticker.attach();
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST(SeatTimers, ReadFromDocumentsAndCarriedToAFreeSpot)
{
    const std::vector<base::Json> docs{{{"key", ""}, {"startMs", 1}}, {{"key", "A"}, {"startMs", 1}},
            {{"key", "A"}, {"startMs", 2}}, {{"key", "P"}, {"startMs", 3}, {"pulledBy", "d/r:1"}},
            {{"key", "B"}, {"startMs", 4}}};
    const SeatTimers timers = seatTimersOf(docs);
    EXPECT_EQ(timers.keys(), (QStringList{"A", "B"})) << "no key and pulled clocks are skipped";
    EXPECT_EQ(timers["A"].startMs, 2) << "the later document of one key wins";
    // One malformed pause fails the whole read instead of dropping that clock.
    EXPECT_THROW(seatTimersOf({{{"key", "C"}, {"startMs", 1}, {"pausedMs", "x"}}}), base::DecodeError);

    // The clock keeps its start under the new key, so the time already run is not lost.
    const std::optional<TableTimer> carried = carriedClock(timers, "A", "C");
    ASSERT_TRUE(carried.has_value());
    EXPECT_EQ(carried->key, "C");
    EXPECT_EQ(carried->startMs, 2);
    EXPECT_FALSE(carriedClock(timers, "A", "B")) << "the target has a clock";
    EXPECT_FALSE(carriedClock(timers, "A", "A"));
    EXPECT_FALSE(carriedClock(timers, "Z", "C")) << "the source has none";
}

TEST(SeatService, Lines)
{
    TableZone vip;
    vip.name = "VIP";
    vip.tableCharge = 50000;
    const QList<CartItem> flat =
            seatServiceLines(t0, std::nullopt, "VIP 3", 50000, std::nullopt, ShopCurrency::kip);
    ASSERT_EQ(flat.size(), 1);
    EXPECT_EQ(flat[0].product.id, "svc_table:VIP 3");
    EXPECT_EQ(flat[0].product.name, QStringLiteral("ຄ່າ VIP 3"));
    EXPECT_EQ(flat[0].totalPrice.toDouble(), 50000);
    // The charge comes from the zone, so a spot without a zone costs 0.
    EXPECT_EQ(seatServiceTotal(vip, "VIP 3", std::nullopt, t0, ShopCurrency::kip), 50000);
    EXPECT_EQ(seatServiceTotal(std::nullopt, "VIP 3", std::nullopt, t0, ShopCurrency::kip), 0);

    const TimeRate rate{60000};
    EXPECT_TRUE(seatServiceLines(t0, rate, "K 1", 0, std::nullopt, ShopCurrency::kip).isEmpty());
    // Paused at its own start, the clock stays at zero though 90 minutes pass. It still gives a
    // line, priced 0, while a rate without a clock gives none.
    const TableTimer pausedAtOnce = TableTimer{"K 1", t0}.pause(t0);
    const QList<CartItem> zero =
            seatServiceLines(t0 + 90 * minute, rate, "K 1", 0, pausedAtOnce, ShopCurrency::kip);
    ASSERT_EQ(zero.size(), 1);
    EXPECT_TRUE(isTimeLine(zero[0]));
    EXPECT_EQ(zero[0].product.id, "svc_time:K 1");
    EXPECT_EQ(zero[0].totalPrice.toDouble(), 0);
    EXPECT_EQ(zero[0].product.name, QStringLiteral("ຄ່າເວລາ K 1 (0 ນາທີ)"));

    // Started 18:05 local time, 20 minutes of finished pauses and one still running.
    const qint64 start = QDateTime::fromString("2026-12-15T18:05:00", Qt::ISODate).toMSecsSinceEpoch();
    // The running pause stops the count at minute 80; less the 20 finished minutes, that leaves
    // 60, or 60000 at this hourly rate. The note says 20 minutes although 40 have been paused by
    // then.
    TableTimer t{"K 1", start, 20 * minute, start + 80 * minute};
    const QList<CartItem> both =
            seatServiceLines(start + 100 * minute, rate, "K 1", 10000, t, ShopCurrency::kip);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].note, QStringLiteral("ເລີ່ມ 18:05 · ພັກ 20 ນາທີ"));
    EXPECT_EQ(both[1].product.name, QStringLiteral("ຄ່າເວລາ K 1 (1 ຊມ)"));
    EXPECT_EQ(both[1].totalPrice.toDouble(), 60000);
    TableZone k;
    k.tableCharge = 10000;
    k.timeRate = rate;
    // The sum of both lines above: 10000 + 60000.
    EXPECT_EQ(seatServiceTotal(k, "K 1", t, start + 100 * minute, ShopCurrency::kip), 70000);
}

TEST(SeatService, Badges)
{
    TableZone z;
    z.name = "VIP";
    EXPECT_TRUE(zoneServiceBadges(z).isEmpty());
    z.tableCharge = 300000;
    // The badge shows the first rate unless it is 0, then the second: here 50,000, and below
    // 20,000 although 50000 is still set.
    z.timeRate = TimeRate{0, 50000};
    auto badges = zoneServiceBadges(z);
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges[0].text, QStringLiteral("ຄ່າ VIP 300,000"));
    EXPECT_EQ(badges[1].text, QStringLiteral("50,000/ຊມ"));
    z.timeRate = TimeRate{20000, 50000};
    EXPECT_EQ(zoneServiceBadges(z)[1].text, QStringLiteral("20,000/ຊມ"));
}
