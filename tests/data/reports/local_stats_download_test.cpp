// The rollup's download over a real store read through the document facade: pages and the
// mark, skipped sales, local days, the cost signature, retries, overlapping downloads, and
// bills changed below the mark put right by the next download.

#include "data/reports/stats_fixture.h"

#include <optional>

namespace {

using base::Json;
using statstest::StatsTest;

class RollupDownload : public StatsTest
{
protected:
    // Runs a download on the manual clock, moving the clock to each wait it starts; the
    // waits come back in `waits`.
    Json downloadOnClock(std::vector<qint64> &waits)
    {
        std::optional<Json> out;
        std::exception_ptr err;
        auto task = testsupport::detail::capture(
                stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK")), out, err);
        while (!out && !err) {
            testsupport::spin(2);
            if (!out && !err && clock.pendingTimers() > 0) {
                waits.push_back(clock.nextDueMs() - clock.nowMs());
                clock.setNowMs(clock.nextDueMs());
            }
        }
        if (err)
            std::rethrow_exception(err);
        return *out;
    }
};

TEST_F(RollupDownload, EmptyShopWritesNothing)
{
    EXPECT_EQ(download(), Json({{"scanned", 0}}));
    EXPECT_FALSE(mark());
    EXPECT_EQ(testsupport::run(stats->dayCount(QStringLiteral("s1"))), 0);
}

TEST_F(RollupDownload, FullPageReadsOneMoreAndSkippedSalesMoveTheMark)
{
    const qint64 base = localMs(2025, 3, 7, 9);
    for (int i = 0; i < 24; ++i)
        sale(QStringLiteral("INV-%1").arg(i), base + i * 1000, 1000);
    // The newest order is voided: not counted, but read.
    sale(QStringLiteral("INV-last"), base + 60000, 5000, {{"status", "voided"}});
    backend->lists = 0;
    EXPECT_EQ(download(), Json({{"scanned", 25}}));
    EXPECT_EQ(backend->lists, 2); // the full page asks for the next one, which is empty
    EXPECT_EQ(mark(), base + 60000);
    const Json day = record(QStringLiteral("2025-03-07"));
    EXPECT_EQ(day["bills"], 24);
    EXPECT_DOUBLE_EQ(day["sales"].get<double>(), 24000);
    EXPECT_DOUBLE_EQ(day["cogs"].get<double>(), 2400);
    // Written in the record's own order.
    EXPECT_EQ(day.begin().key(), "sales");
    // Nothing new: one empty page.
    EXPECT_EQ(download(), Json({{"scanned", 0}}));
}

TEST_F(RollupDownload, StoreRowsGiveTheFacadesPages)
{
    // Three sales a millisecond, whose ids sort apart in bytes and in UTF-16, across the ends
    // of pages; one millisecond stored with a fraction; and sales that count for nothing.
    const qint64 base = localMs(2025, 3, 7, 22);
    const QString wide(QChar(0xFF01));
    const QString astral = QString::fromUcs4(U"\U0001F600");
    auto addSales = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const QString id = QStringLiteral("o%1").arg(i / 3)
                    + (i % 3 == 0 ? wide : i % 3 == 1 ? astral : QStringLiteral("ກ"));
            sale(id, base + (i / 3) * 600000, 1000 + i, {{"branchId", "B1"}});
        }
    };
    addSales(0, 60);
    exec("UPDATE orders SET date_ms = date_ms + 0.5 WHERE id LIKE 'o16%'");
    Json odd = orderMap("u", {{"P1", 1, 900, 100, 1}}, 900);
    odd["items"][0]["toppings"] = Json::array();
    odd["totalAmount"] = 900;
    uncountedCopies(odd, base, base + 20 * 600000);

    base::MemoryPrefs rowPrefs;
    local_core::BoxStore rowBoxes(path(QStringLiteral("row_boxes.db")));
    rowBoxes.open();
    data::LocalStats::Options o;
    o.boxes = &rowBoxes;
    o.docs = &straight;
    o.prefs = &rowPrefs;
    o.clock = &clock;
    o.pauseMs = 0;
    data::LocalStats fromRows(o);
    const QString box = data::LocalStats::boxName(QStringLiteral("s1"));
    const QString markKey = data::LocalStats::markKey(QStringLiteral("s1"));
    auto same = [&] {
        const Json viaFacade = download();
        const Json viaRows = testsupport::run(fromRows.download(QStringLiteral("s1"), {}, core::ShopCurrency::kip));
        EXPECT_EQ(viaRows, viaFacade);
        EXPECT_EQ(rowBoxes.openBox(box)->entries(), boxes->openBox(box)->entries());
        EXPECT_EQ(rowPrefs.value(markKey), prefs.value(markKey));
        return viaFacade;
    };
    // Pages end inside milliseconds, where the two orders of ids part; every sale is read
    // once (the 60 and the 13 uncounted copies).
    EXPECT_EQ(same()["scanned"].get<int>(), 73);
    EXPECT_FALSE(rowBoxes.openBox(box)->isEmpty());
    // Sales added above the mark are read from it on.
    addSales(63, 73);
    EXPECT_EQ(same()["scanned"].get<int>(), 10);
}

TEST_F(RollupDownload, LocalMidnightSplitsDays)
{
    sale(QStringLiteral("INV-a"), localMs(2025, 3, 7, 23, 59), 100);
    sale(QStringLiteral("INV-b"), localMs(2025, 3, 8, 0, 1), 200);
    download();
    EXPECT_EQ(record(QStringLiteral("2025-03-07"))["bills"], 1);
    EXPECT_EQ(record(QStringLiteral("2025-03-08"))["bills"], 1);
}

// Mend: the rollup only added orders above its mark, so a bill voided after it was counted
// kept its figures and an order synced in below the mark was never counted.
TEST_F(RollupDownload, ChangesBelowTheMarkArePutRightByTheNextDownload)
{
    sale(QStringLiteral("INV-1"), localMs(2025, 3, 7, 9), 1000);
    sale(QStringLiteral("INV-2"), localMs(2025, 3, 7, 10), 2000);
    sale(QStringLiteral("INV-3"), localMs(2025, 3, 8, 10), 4000);
    download();
    ASSERT_EQ(mark(), localMs(2025, 3, 8, 10));

    shop->orders().updateOrder(QStringLiteral("INV-2"), {{"status", "voided"}});
    // An order of the 6th that reached this device only now.
    sale(QStringLiteral("INV-late"), localMs(2025, 3, 6, 12), 700);
    download();

    EXPECT_EQ(record(QStringLiteral("2025-03-07"))["bills"], 1);
    EXPECT_DOUBLE_EQ(record(QStringLiteral("2025-03-07"))["sales"].get<double>(), 1000);
    EXPECT_DOUBLE_EQ(record(QStringLiteral("2025-03-06"))["sales"].get<double>(), 700);
    EXPECT_DOUBLE_EQ(record(QStringLiteral("2025-03-08"))["sales"].get<double>(), 4000);
    const data::RollupRange all = range(localMs(2025, 3, 1, 0), localMs(2025, 3, 31, 0));
    EXPECT_DOUBLE_EQ(all.sales.toDouble(), 5700);
    EXPECT_DOUBLE_EQ(all.member("bills"), 3);
    // Put right once: a third download changes nothing.
    download();
    EXPECT_DOUBLE_EQ(range(localMs(2025, 3, 1, 0), localMs(2025, 3, 31, 0)).sales.toDouble(), 5700);
}

TEST_F(RollupDownload, ChangedCostsRebuildAndNoCostsLeaveTheSignature)
{
    sale(QStringLiteral("INV-1"), localMs(2025, 3, 7, 9), 1000); // line cost 100, 1 piece
    data::LocalStats::Download withCosts;
    withCosts.costById = {{QStringLiteral("P1"), 300}};
    download(withCosts);
    const QString sig = prefs.getString(data::LocalStats::signatureKey(QStringLiteral("s1")));
    EXPECT_FALSE(sig.isEmpty());
    EXPECT_DOUBLE_EQ(record(QStringLiteral("2025-03-07"))["cogs"].get<double>(), 300);

    // Without maps: no check, no change.
    sale(QStringLiteral("INV-2"), localMs(2025, 3, 7, 10), 1000);
    download();
    EXPECT_EQ(prefs.getString(data::LocalStats::signatureKey(QStringLiteral("s1"))), sig);
    EXPECT_DOUBLE_EQ(record(QStringLiteral("2025-03-07"))["cogs"].get<double>(), 400);

    // A new cost: everything counted again at it.
    withCosts.costById = {{QStringLiteral("P1"), 500}};
    EXPECT_EQ(download(withCosts), Json({{"scanned", 2}}));
    EXPECT_DOUBLE_EQ(record(QStringLiteral("2025-03-07"))["cogs"].get<double>(), 1000);
    EXPECT_EQ(record(QStringLiteral("2025-03-07"))["bills"], 2);
}

TEST_F(RollupDownload, FailedFetchesWaitThenGoOn)
{
    sale(QStringLiteral("INV-1"), localMs(2025, 3, 7, 9), 1000);
    backend->failLists = 2;
    std::vector<qint64> waits;
    EXPECT_EQ(downloadOnClock(waits), Json({{"scanned", 1}}));
    EXPECT_EQ(waits, (std::vector<qint64>{900, 1800}));

    // Four failures end the download with the failure; nothing was merged.
    sale(QStringLiteral("INV-2"), localMs(2025, 3, 7, 10), 1000);
    backend->failLists = 4;
    waits.clear();
    EXPECT_THROW(downloadOnClock(waits), core::FirebaseException);
    EXPECT_EQ(waits, (std::vector<qint64>{900, 1800, 2700}));
    EXPECT_EQ(mark(), localMs(2025, 3, 7, 9));
}

TEST_F(RollupDownload, OverlappingDownloadsCountEachOrderOnce)
{
    for (int i = 0; i < 30; ++i)
        sale(QStringLiteral("INV-%1").arg(i), localMs(2025, 3, 7, 9) + i, 10);
    // With pauses between pages, so that the two would interleave.
    makeStats(10);

    std::optional<Json> a, b;
    std::exception_ptr ea, eb;
    auto ta = testsupport::detail::capture(
            stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK")), a, ea);
    auto tb = testsupport::detail::capture(
            stats->download(QStringLiteral("s1"), {}, QStringLiteral("LAK")), b, eb);
    while (!(a && b) && !ea && !eb) {
        testsupport::spin(2);
        if (clock.pendingTimers() > 0)
            clock.setNowMs(clock.nextDueMs());
    }
    ASSERT_FALSE(ea);
    ASSERT_FALSE(eb);
    EXPECT_EQ(*a, Json({{"scanned", 30}}));
    EXPECT_EQ(*b, Json({{"scanned", 0}}));
    EXPECT_EQ(record(QStringLiteral("2025-03-07"))["bills"], 30);
}

} // namespace
