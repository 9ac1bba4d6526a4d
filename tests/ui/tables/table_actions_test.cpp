// The detail sheet's settle, check bill, move and merge over a real store.

#include "table_monitor_fixture.h"

#include "base/prefs.h"
#include "core/print/fake_printing.h"
#include "core/tables/seat_service.h"
#include "data/tables/seat_timer_store.h"
#include "support/loopback_printer.h"
#include "ui/print_set.h"
#include "ui/printing/printing_services.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/tables/spot_picker.h"

#include <gtest/gtest.h>

namespace {

using tabletest::lineJson;
using tabletest::zone;

// The store of the fixture, with batch commits that can be made to fail.
class FlakyBackend : public data::RepoFsBackend
{
public:
    using RepoFsBackend::RepoFsBackend;
    void commit(const std::vector<core::FsWrite> &writes) override
    {
        // Throwing before the base call means that nothing of the batch reaches the store, so a
        // refused commit leaves no partial write.
        if (failCommits)
            throw base::Error(QStringLiteral("ບັນທຶກບໍ່ໄດ້"), QStringLiteral("commit refused"));
        RepoFsBackend::commit(writes);
    }
    // Off by default, so a test can prepare its data and open the sheet before it makes commits
    // fail.
    bool failCommits = false;
};

class TableActions : public tabletest::TableMonitorTest
{
protected:
    void SetUp() override
    {
        TableMonitorTest::SetUp();
        flaky = std::make_shared<FlakyBackend>(*repo, finance);
        // The backend is swapped before the timer store is built on firestore, and before a test
        // opens the screen, so their batches go through the one that can fail.
        firestore.useBackend(flaky);
        timers.emplace(firestore, QStringLiteral("s1"), clock);
        // The services get pointers, so a printer address that a test puts into prefs after SetUp
        // can still be read.
        printingServices = uitest::onThisComputer({&prefs, &printing, &urls, &clock, nullptr, nullptr, &printRelay});
        monitorPrinting = uitest::onThisComputer({&prefs, &printing, &urls, &clock});
    }
    void TearDown() override
    {
        // A test that stopped early may leave the picker open. Closing it and spinning lets the
        // code waiting on it finish before the base fixture is torn down.
        if (auto *p = root->findChild<ui::SpotPicker *>())
            p->done(false);
        testsupport::spin();
        TableMonitorTest::TearDown();
        flaky.reset();
    }

    // Writes a timer straight to the store, without the sheet, and waits for the save. The key is
    // the bare spot key, such as "1", not the table name.
    void startClock(const char *key, qint64 startMs)
    {
        core::TableTimer t;
        t.key = QString::fromUtf8(key);
        t.startMs = startMs;
        testsupport::run(timers->save(t));
    }
    // Reads the stored timers and not the monitor's model, so a test can tell a clock that was
    // deleted from one that is merely no longer shown. Documents that don't parse as a timer are
    // skipped.
    core::SeatTimers clocks()
    {
        core::SeatTimers out;
        const core::QuerySnapshot s = testsupport::run(timers->collection().get());
        for (const core::DocumentSnapshot &d : s.docs()) {
            if (auto t = core::TableTimer::fromJson(d.data()))
                out.insert(t->key, *t);
        }
        return out;
    }
    ui::TableDetailSheet *openSheet(const char *key)
    {
        ui::TableDetailSheet *sheet =
                screen->openTableDetail(core::tableNameOf(QString::fromUtf8(key)));
        // The actions work on the loaded rounds, so no test clicks until these have arrived.
        EXPECT_TRUE(waitFor([&] { return sheet->rounds().has_value(); }));
        testsupport::spin(5);
        return sheet;
    }
    // Taps `key` in the spot picker the action opened.
    void pick(const char *key)
    {
        // An ASSERT in a helper leaves only the helper. The test itself goes on after a failed
        // pick.
        ASSERT_TRUE(waitFor([&] { return root->findChild<ui::SpotPicker *>() != nullptr; }));
        auto *tile = root->findChild<ui::SpotPicker *>()->findChild<QPushButton *>(
                QStringLiteral("spot-tile-") + QString::fromUtf8(key));
        ASSERT_TRUE(tile) << key;
        tile->click();
        testsupport::spin(10);
        // The closed picker must be gone before the next pick in the same test, or findChild could
        // return the old one.
        uitest::flushDeletes();
    }
    // Empty text stands for no message showing, which lets tests check that an action said
    // nothing.
    QString bar() const
    {
        ui::MessageBarHost *host = root->messageBars();
        return host && host->isShowing() ? host->currentText() : QString();
    }
    bool errorShown() const
    {
        auto *title = root->findChild<QLabel *>(QStringLiteral("actionTitle"));
        return title && ui::plainText(title) == u"ເກີດຂໍ້ຜິດພາດ";
    }
    // Runs the clock on (printing waits on it) until `done`.
    bool runUntil(const std::function<bool()> &done)
    {
        // At most 400 steps of 50 ms, which is 20 seconds of manual time. The check after the loop
        // covers the last step.
        for (int i = 0; i < 400; ++i) {
            if (done())
                return true;
            clock.advance(50);
            testsupport::spin();
        }
        return done();
    }
    QString tableOf(const char *id) { return QString::fromStdString(stored(id).value("tableName", "")); }

    std::shared_ptr<FlakyBackend> flaky;
    // Optional because it can only be built in SetUp, once firestore has its backend.
    std::optional<data::SeatTimerStore> timers;
    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
};

const core::TimeRate kHourly{60000};

TEST_F(TableActions, PullHandsMergedLinesWithTheChargeFirstOnceTheRoundsAreMarkedPulled)
{
    open({zone("main", "ໂຕະ", "1-4", 10000)});
    putRound("TBL-1", "Table 1", base::Json::array({lineJson("a", 1, 10000)}), 7);
    putRound("TBL-2", "Table 1", base::Json::array({lineJson("a", 2, 20000)}), 0);
    putRound("TBL-3", "Table 1", base::Json::array({lineJson("b", 1, 5000)}), 5);
    // The sheet may be deleted as it closes, so a QPointer is kept, and the check further down
    // accepts either a deleted or a finished sheet.
    QPointer<ui::TableDetailSheet> sheet = openSheet("1");
    click(QStringLiteral("table-pull"));
    ASSERT_TRUE(waitFor([&] { return !results.isEmpty(); }));

    const ui::TableMonitorResult &r = results.first();
    EXPECT_EQ(r.kind, ui::TableMonitorResult::Kind::Pull);
    // The rounds carry queue numbers 7, 0 and 5. The result is 5, so the 0 does not count as the
    // lowest number.
    EXPECT_EQ(r.queue, 5);
    EXPECT_EQ(r.tableName, QStringLiteral("Table 1"));
    // Four entries become three: the 10,000 table charge, "a" with 1 + 2 = 3, and "b".
    ASSERT_EQ(r.items.size(), 3);
    EXPECT_TRUE(r.items[0].product.id.startsWith(QStringLiteral("svc_table")));
    EXPECT_DOUBLE_EQ(r.items[0].totalPrice.toDouble(), 10000);
    EXPECT_EQ(r.items[1].product.id, QStringLiteral("a"));
    EXPECT_EQ(r.items[1].quantity, 3) << "equal lines of two rounds merge";
    // The rounds stay stored until the sale that pays them, marked as this pull's.
    ASSERT_TRUE(r.pulled.has_value());
    EXPECT_EQ(r.pulled->roundIds, QStringList({QStringLiteral("TBL-1"), QStringLiteral("TBL-2"),
                                          QStringLiteral("TBL-3")}));
    EXPECT_TRUE(r.pulled->clockKey.isEmpty()) << "the spot had no clock";
    for (const char *id : {"TBL-1", "TBL-2", "TBL-3"}) {
        // Each round carries the id of this pull while its status stays pending, so it is the mark
        // and not the status that frees the table.
        EXPECT_EQ(QString::fromStdString(stored(id).value("pulledBy", "")), r.pulled->id) << id;
        EXPECT_EQ(stored(id).value("status", ""), "pending") << id;
    }
    EXPECT_TRUE(!sheet || sheet->isFinished());
    // A monitor opened again shows the table free, and its sheet has no rounds.
    delete screen.data();
    uitest::flushDeletes();
    open({zone("main", "ໂຕະ", "1-4", 10000)});
    EXPECT_EQ(text(QStringLiteral("table-pill-1")), QStringLiteral("ວ່າງ"));
    ui::TableDetailSheet *again = openSheet("1");
    EXPECT_TRUE(again->rounds()->empty());
}

TEST_F(TableActions, PullOfATimedTableWithoutRoundsStopsItsClockOnly)
{
    open({zone("main", "ໂຕະ", "1-4", 0, kHourly)});
    putRound("TBL-9", "Table 2", base::Json::array({lineJson("a", 1, 10000)}), 3);
    // Started 3,600,000 ms ago, exactly one hour, so at 60,000 an hour the time line comes to
    // 60,000.
    startClock("1", clock.nowMs() - 3'600'000);
    openSheet("1");
    click(QStringLiteral("table-pull"));
    ASSERT_TRUE(waitFor([&] { return !results.isEmpty(); }));

    const ui::TableMonitorResult &r = results.first();
    // The spot has no rounds of its own, so there is no queue number. The 3 of Table 2's round
    // must not leak in.
    EXPECT_EQ(r.queue, std::nullopt);
    EXPECT_EQ(r.tableName, QStringLiteral("Table 1"));
    // The zone's flat charge is 0 and adds no line, which leaves the time line alone.
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_TRUE(core::isTimeLine(r.items[0]));
    EXPECT_DOUBLE_EQ(r.items[0].totalPrice.toDouble(), 60000);
    ASSERT_TRUE(r.pulled.has_value());
    EXPECT_EQ(r.pulled->clockKey, QStringLiteral("1"));
    EXPECT_TRUE(r.pulled->roundIds.isEmpty());
    EXPECT_TRUE(clocks().contains(QStringLiteral("1"))) << "kept until the sale";
    delete screen.data();
    uitest::flushDeletes();
    open({zone("main", "ໂຕະ", "1-4", 0, kHourly)});
    // The store still holds the clock, as checked above, but the reopened monitor leaves out one
    // that has been pulled.
    EXPECT_TRUE(screen->model().timers().isEmpty()) << "but no longer running on the monitor";
    EXPECT_TRUE(stored("TBL-9").value("pulledBy", "").empty()) << "another table's round stays";
}

TEST_F(TableActions, AFailedWriteHandsNothingAndMovesNothing)
{
    open({zone("main", "ໂຕະ", "1-4")});
    putRound("TBL-1", "Table 1", base::Json::array({lineJson("a", 1, 10000)}), 2);
    startClock("1", clock.nowMs());
    openSheet("1");
    // Set only now, after the sheet has loaded, so that the pull is the first action to be
    // refused.
    flaky->failCommits = true;

    click(QStringLiteral("table-pull"));
    ASSERT_TRUE(waitFor([&] { return errorShown(); }));
    EXPECT_TRUE(results.isEmpty());
    EXPECT_FALSE(stored("TBL-1").is_null());
    EXPECT_TRUE(clocks().contains(QStringLiteral("1")));
    // The first error has to be closed and deleted. Otherwise errorShown() would be true at once
    // for the move below, without a new failure.
    click(QStringLiteral("action-close"));
    testsupport::spin(5);
    uitest::flushDeletes();

    click(QStringLiteral("table-move"));
    pick("3");
    ASSERT_TRUE(waitFor([&] { return errorShown(); }));
    EXPECT_EQ(tableOf("TBL-1"), QStringLiteral("Table 1"));
    EXPECT_TRUE(clocks().contains(QStringLiteral("1")));
    // Table 1 keeps its round and clock and spot 3 gains none, so the refused move left nothing
    // half done.
    EXPECT_FALSE(clocks().contains(QStringLiteral("3")));
}

TEST_F(TableActions, MovingOntoItselfDoesNothingAndOntoABusySpotJoinsIt)
{
    open({zone("main", "ໂຕະ", "1-4")});
    putRound("TBL-1", "Table 1", base::Json::array({lineJson("a", 1, 10000)}));
    putRound("TBL-2", "Table 3", base::Json::array({lineJson("b", 1, 5000)}));
    // Different start times, so a clock that was swapped or overwritten would show in the checks
    // at the end.
    startClock("1", 1000);
    startClock("3", 2000);
    openSheet("1");

    click(QStringLiteral("table-move"));
    // Choosing the spot the sheet belongs to must stay silent and leave the round where it is.
    pick("1");
    EXPECT_EQ(bar(), QString());
    EXPECT_EQ(tableOf("TBL-1"), QStringLiteral("Table 1"));

    click(QStringLiteral("table-move"));
    pick("3");
    ASSERT_TRUE(waitFor([&] { return bar() == u"ຍ້າຍໄປ ໂຕະ 3 ແລ້ວ"; })) << bar().toStdString();
    EXPECT_EQ(tableOf("TBL-1"), QStringLiteral("Table 3"));
    EXPECT_EQ(tableOf("TBL-2"), QStringLiteral("Table 3"));
    const core::SeatTimers after = clocks();
    EXPECT_EQ(after.value(QStringLiteral("1")).startMs, 1000) << "each clock stays where it was";
    EXPECT_EQ(after.value(QStringLiteral("3")).startMs, 2000);
}

TEST_F(TableActions, MergingTakesTheSourcesClockOrSaysItHasNoBill)
{
    open({zone("main", "ໂຕະ", "1-4", 0, kHourly)});
    putRound("TBL-1", "Table 1", base::Json::array({lineJson("a", 1, 10000)}));
    // Table 2 has a clock but no rounds, and that is enough to count as a bill. Spot 4 has neither
    // and gets the refusal.
    startClock("2", 1500);
    openSheet("1");

    click(QStringLiteral("table-merge"));
    // Merging runs the other way from moving: the picked spot is brought into the one whose sheet
    // is open.
    pick("4");
    ASSERT_TRUE(waitFor([&] { return bar() == u"ໂຕະ 4 ບໍ່ມີບິນ"; })) << bar().toStdString();

    click(QStringLiteral("table-merge"));
    pick("2");
    ASSERT_TRUE(waitFor([&] { return bar() == u"ລວມ ໂຕະ 2 ມາ ໂຕະ 1 ແລ້ວ"; }))
            << bar().toStdString();
    const core::SeatTimers after = clocks();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().key, QStringLiteral("1"));
    // The clock changes its key from 2 to 1 but keeps its start, so the time already played is
    // still billed.
    EXPECT_EQ(after.first().startMs, 1500);
    EXPECT_EQ(tableOf("TBL-1"), QStringLiteral("Table 1"));
}

TEST_F(TableActions, CheckBillPrintsOneJobAndLeavesTheTable)
{
    testsupport::LoopbackPrinter printer;
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("127.0.0.1"));
    // The printer's port is known only once it exists, so it goes into prefs here, before the
    // screen opens.
    prefs.setInt(QStringLiteral("net_printer_port"), printer.port());
    open({zone("main", "ໂຕະ", "1-4", 0, kHourly)});
    putRound("TBL-1", "Table 1", base::Json::array({lineJson("a", 1, 10000)}), 4);
    startClock("1", 1000);
    // The whole record is kept for comparison, so any change the check bill made to the round
    // would be noticed, a pull mark included.
    const base::Json before = stored("TBL-1");
    QPointer<ui::TableDetailSheet> sheet = openSheet("1");

    click(QStringLiteral("table-check-bill"));
    EXPECT_EQ(bar(), QStringLiteral("🧾 ກຳລັງພິມເຊັກບິນ..."));
    ASSERT_TRUE(runUntil([&] { return printer.closed >= 1; }));
    // Further turns of the event loop give a second job the chance to show up before exactly one
    // is expected.
    testsupport::spin(10);
    EXPECT_EQ(printer.streams.size(), 1u);
    EXPECT_FALSE(printer.stream().isEmpty());
    EXPECT_EQ(stored("TBL-1"), before);
    EXPECT_EQ(clocks().value(QStringLiteral("1")).startMs, 1000);
    // Printing a check bill is not a pull: the monitor reports no result, and the round and clock
    // stay as they were.
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(!sheet || sheet->isFinished());
}

} // namespace
