/*
 * Checks how a crop buying session is stored and changed through data::CropSessionBook. Every test
 * reaches the documents through a core::FirebaseFirestore facade, which works only between the
 * useBackend calls of SetUp and TearDown. The book hands out queries and tasks, run() completes
 * them, and the results are read back from the store rather than kept from the writing call. The
 * first fixture uses one device whose backend can be told to fail. The second joins two devices,
 * each with its own facade, and pumps until both show the same entries.
 */
#include "data/agri/crop_session_book.h"

#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "data/agri/crop_failing_backend.h"
#include "data/docstore/repo_fs_backend.h"

#include "data/repo_fixture.h"
#include "data/two_devices_fixture.h"

namespace {

using base::Json;
using core::CropBucket;
using core::CropEntry;
using repotest::RepoTest;
using testsupport::run;

using testsupport::CropFailingBackend;

// The book is built with the facade while the fixture is constructed, before SetUp gives that
// facade a backend. So firestore must stay declared ahead of book, and the book can be used only
// once SetUp has run.
class CropSessionBookTest : public RepoTest
{
protected:
    core::ShopFinance finance; // kip
    core::FirebaseFirestore firestore;
    void SetUp() override
    {
        // The base goes first because the next line dereferences its device.
        RepoTest::SetUp();
        backend = std::make_shared<CropFailingBackend>(*device, finance);
        firestore.useBackend(backend);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the facade lets go of the backend before the base takes down
        // the device it was built on.
        firestore.useBackend(nullptr);
        RepoTest::TearDown();
    }

    // Runs one of the book's queries to its end and decodes the result with the book's own
    // sessionsOf, so the tests check the query and the decoding together.
    std::vector<core::CropSession> read(const core::Query &q)
    {
        return data::CropSessionBook::sessionsOf(run(q.get()));
    }
    // Reads the document by its id and not through a query, so it finds a session whatever its
    // status; the tests use it on closed sessions too.
    core::CropSession session(const QString &id)
    {
        const core::DocumentSnapshot snap = run(book.collection().doc(id).get());
        return core::CropSession::fromJson(id, snap.data());
    }

    // Shared with the facade but kept under its own type, so a test can switch failing on and off
    // while the book is in use.
    std::shared_ptr<CropFailingBackend> backend;
    data::CropSessionBook book{firestore, QStringLiteral("s1"), clock};
};

// Follows one session through opening, four entries, a removal and closing, then checks that the
// closed session refuses further changes.
TEST_F(CropSessionBookTest, SessionRunsFromOpeningToItsStoredSummary)
{
    core::CropBuckets capital;
    capital.set(CropBucket::CashKip, 1000000);
    capital.set(CropBucket::TransferKip, 500000);
    const QString id = run(book.open(QStringLiteral("Noy"), capital));

    std::vector<core::CropSession> open = read(book.openSession());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, id);
    EXPECT_EQ(open[0].openedBy, QStringLiteral("Noy"));
    EXPECT_EQ(open[0].openTimeMs, clock.nowMs());
    EXPECT_EQ(open[0].capital, capital);
    EXPECT_TRUE(open[0].entries.empty());

    // The numbers are weight, unit cost and time: 100 at 2,500 kip makes 250,000, stamped 10. The
    // small times are what removeEntry looks for later.
    run(book.addEntry(id,
            CropEntry::purchase(
                    QStringLiteral("ສາລີ"), 100, core::UnitCost(2500), "cash", "LAK", 10)));
    // An entry another device added, come in by synchronisation after this device last read
    // the session.
    run(book.collection().doc(id).update(Json{{"entry_other",
            CropEntry::purchase(
                    QStringLiteral("ກາເຟ"), 5, core::UnitCost(40), "transfer", "THB", 11)
                    .toJson()}}));
    // The same name as the first entry, so the summary must add the two weights: 100 + 20 = 120.
    run(book.addEntry(id,
            CropEntry::purchase(
                    QStringLiteral("ສາລີ"), 20, core::UnitCost(2500), "cash", "LAK", 12)));
    run(book.addEntry(id,
            CropEntry::purchase(
                    QStringLiteral("ເຂົ້າ"), 1, core::UnitCost(3000), "cash", "LAK", 13)));
    // Three entries came through addEntry and one through the direct update. Four in all shows
    // that the later addEntry calls did not write over the field the book had not put there
    // itself.
    ASSERT_EQ(session(id).entries.size(), 4u);

    // The top card is the last stored entry; it goes by its time and name.
    EXPECT_TRUE(run(book.removeEntry(id, 13, QStringLiteral("ເຂົ້າ"))));
    // The entry has gone already, so the second call reports false instead of throwing.
    EXPECT_FALSE(run(book.removeEntry(id, 13, QStringLiteral("ເຂົ້າ"))));
    // Time and name must belong to the same entry: 10 is the time of the first one, while this
    // name was stored with 11.
    EXPECT_FALSE(run(book.removeEntry(id, 10, QStringLiteral("ກາເຟ"))));
    const core::CropSession before = session(id);
    ASSERT_EQ(before.entries.size(), 3u);
    EXPECT_EQ(before.entries[1].name, QStringLiteral("ກາເຟ"));

    // The figures are worked out before closing and handed to close(), which stores them; they are
    // compared below with what is read back.
    const core::CropFigures figures = core::cropFigures(before);
    // Moves the clock on a minute, so that a closing time copied from the opening time would fail
    // the check below.
    clock.advance(60000);
    run(book.close(id, QStringLiteral("Kham"), figures));
    EXPECT_TRUE(read(book.openSession()).empty());
    const std::vector<core::CropSession> closed = read(book.closedSessions());
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].closedBy, QStringLiteral("Kham"));
    EXPECT_EQ(closed[0].closeTimeMs, clock.nowMs());
    const core::CropFigures stored = core::storedCropSummary(closed[0]);
    // Three entries under two names give two weights.
    ASSERT_EQ(stored.weightBy.size(), 2u);
    EXPECT_DOUBLE_EQ(stored.weightBy[0].second, 120);
    EXPECT_EQ(stored.paid, figures.paid);
    // Cash paid is 120 × 2,500 = 300,000 kip. The 3,000 of the removed entry must not be in it.
    EXPECT_EQ(stored.remaining.at(CropBucket::CashKip).units(), 1000000 - 300000);
    // The session opened with no baht, and 5 × 40 = 200 was paid by transfer, so a bucket may go
    // below zero.
    EXPECT_EQ(stored.remaining.at(CropBucket::TransferBaht).units(), -200);

    // A closed session is never written again: its summary would no longer match.
    EXPECT_THROW(run(book.addEntry(id,
                         CropEntry::purchase(
                                 QStringLiteral("ສາລີ"), 1, core::UnitCost(1), "cash", "LAK", 14))),
            base::Error);
    EXPECT_THROW(run(book.removeEntry(id, 10, QStringLiteral("ສາລີ"))), base::Error);
    EXPECT_THROW(run(book.close(id, QStringLiteral("Kham"), figures)), base::Error);
    // The refused calls above left the three entries as they were.
    EXPECT_EQ(session(id).entries.size(), 3u);
    // An unknown session is an error as well; adding does not create the document.
    EXPECT_THROW(run(book.addEntry(QStringLiteral("gone"), CropEntry())), base::Error);
}

TEST_F(CropSessionBookTest, HistoryListsTheFiftyLatestClosedAndOpenSessionsOneAtATime)
{
    // Written straight to the collection, because closing 53 sessions through the book is not
    // needed: the query gets by with a status and a closing time. The times are one second apart,
    // so the order is unambiguous.
    for (int i = 1; i <= 53; ++i) {
        Json doc = Json::object();
        doc["status"] = "closed";
        doc["closeTimeMs"] = qint64(1700000000000) + i * 1000;
        run(book.collection().doc(QStringLiteral("c%1").arg(i)).set(doc));
    }
    const std::vector<core::CropSession> history = read(book.closedSessions());
    ASSERT_EQ(history.size(), 50u);
    EXPECT_EQ(history.front().id, QStringLiteral("c53"));
    // Fifty sessions counted down from c53 end at c4; c3, c2 and c1 fall off the end.
    EXPECT_EQ(history.back().id, QStringLiteral("c4"));

    // Opened on two devices before they synchronised: one is worked on, then the other.
    for (const char *id : {"a", "b"})
        run(book.collection().doc(QString::fromLatin1(id)).set(
                Json{{"status", "open"}, {"entries", Json::array()}}));
    std::vector<core::CropSession> open = read(book.openSession());
    ASSERT_EQ(open.size(), 1u);
    // Which of the two comes first is left open, so its id is remembered and the test asks only
    // that the other one follows.
    const QString first = open[0].id;
    run(book.close(first, QStringLiteral("Noy"), core::cropFigures(open[0])));
    open = read(book.openSession());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0].id, first);
}

// A write that fails reaches the caller, which keeps its dialog open; nothing is stored.
TEST_F(CropSessionBookTest, FailedWritesReachTheCallerAndStoreNothing)
{
    // A session with one entry is stored while writes still work, so that there is something the
    // failing calls could damage.
    const QString id = run(book.open(QStringLiteral("Noy"), core::CropBuckets()));
    run(book.addEntry(id,
            CropEntry::purchase(QStringLiteral("ສາລີ"), 1, core::UnitCost(100), "cash", "LAK", 1)));
    backend->failing = true;
    EXPECT_ANY_THROW(run(book.open(QStringLiteral("Noy"), core::CropBuckets())));
    EXPECT_ANY_THROW(run(book.addEntry(id,
            CropEntry::purchase(QStringLiteral("ກາເຟ"), 1, core::UnitCost(1), "cash", "LAK", 2))));
    EXPECT_ANY_THROW(run(book.removeEntry(id, 1, QStringLiteral("ສາລີ"))));
    EXPECT_ANY_THROW(run(book.close(id, QStringLiteral("Noy"), core::cropFigures(session(id)))));
    backend->failing = false;
    // One document: the failed open() left no second session behind.
    EXPECT_EQ(run(book.collection().get()).size(), 1);
    const core::CropSession s = session(id);
    EXPECT_TRUE(s.isOpen());
    // Still the one entry, so neither the failed addition nor the failed removal took effect.
    ASSERT_EQ(s.entries.size(), 1u);
    EXPECT_EQ(s.entries[0].name, QStringLiteral("ສາລີ"));
}

// A session stored before entries were fields of their own keeps its list: it is read, added
// to and removed from, the list written again only when one of its own entries goes.
TEST_F(CropSessionBookTest, OlderSessionsKeepTheirEntriesList)
{
    Json older{{"status", "open"}, {"openTimeMs", 1},
            {"entries",
                    Json::array({CropEntry::purchase(QStringLiteral("ສາລີ"), 10, core::UnitCost(100),
                                         "cash", "LAK", 1)
                                         .toJson(),
                            CropEntry::purchase(
                                    QStringLiteral("ກາເຟ"), 2, core::UnitCost(50), "cash", "LAK", 2)
                                    .toJson()})}};
    run(book.collection().doc(QStringLiteral("old")).set(older));
    // The new entry becomes a field beside the old list, and reading has to join the two.
    run(book.addEntry(QStringLiteral("old"),
            CropEntry::purchase(QStringLiteral("ເຂົ້າ"), 3, core::UnitCost(10), "cash", "LAK", 3)));
    // Reads the document again at each call, so every check sees what is stored at that moment.
    const auto names = [&] {
        QStringList out;
        for (const CropEntry &e : session(QStringLiteral("old")).entries)
            out << e.name;
        return out.join(u' ');
    };
    EXPECT_EQ(names(), QStringLiteral("ສາລີ ກາເຟ ເຂົ້າ"));
    // This entry lives in the old list, so removing it takes the path that writes the list again.
    EXPECT_TRUE(run(book.removeEntry(QStringLiteral("old"), 2, QStringLiteral("ກາເຟ"))));
    EXPECT_EQ(names(), QStringLiteral("ສາລີ ເຂົ້າ"));
    // This one was added through the book and is a field of its own. The caller uses the same call
    // for both forms.
    EXPECT_TRUE(run(book.removeEntry(QStringLiteral("old"), 3, QStringLiteral("ເຂົ້າ"))));
    EXPECT_EQ(names(), QStringLiteral("ສາລີ"));
    EXPECT_FALSE(run(book.removeEntry(QStringLiteral("old"), 3, QStringLiteral("ເຂົ້າ"))));
    // The weights were 10, 2 and 3; with the last two removed, 10 is left.
    EXPECT_DOUBLE_EQ(core::cropFigures(session(QStringLiteral("old"))).totalWeightKg, 10);
}

// Two devices on one shop, each with its own facade and so its own view of the store. What one
// writes appears on the other only after synchronisation, which the tests drive with pumpUntil.
class CropSessionTwoDevices : public testsupport::TwoDevicesTest
{
protected:
    CropSessionTwoDevices()
        : TwoDevicesTest(37, 20000)
    { }
    void SetUp() override
    {
        // Opens both devices first, since the facades are then pointed at what they provide.
        openDevices(a, "a", b, "b");
        onA.useBackend(a.facade);
        onB.useBackend(b.facade);
    }
    void TearDown() override
    {
        onA.useBackend(nullptr);
        onB.useBackend(nullptr);
        TwoDevicesTest::TearDown();
    }
    // Reads through the book it is given, so the answer is what that one device holds at the
    // moment.
    static QStringList names(data::CropSessionBook &book, const QString &id)
    {
        QStringList out;
        const core::DocumentSnapshot snap = run(book.collection().doc(id).get());
        for (const CropEntry &e : core::CropSession::fromJson(id, snap.data()).entries)
            out << e.name;
        return out;
    }

    testsupport::ServerDevice a;
    testsupport::ServerDevice b;
    core::FirebaseFirestore onA;
    core::FirebaseFirestore onB;
};

// Both scales weigh into one session before either has seen the other's entry: every entry
// stays on both, and removing one on one device removes only that one.
TEST_F(CropSessionTwoDevices, EntriesWeighedOnTwoDevicesAllStay)
{
    data::CropSessionBook bookA{onA, owner.shopId, clock};
    data::CropSessionBook bookB{onB, owner.shopId, clock};
    const QString id = run(bookA.open(QStringLiteral("Noy"), core::CropBuckets()));
    // The session must have reached the second device before it adds an entry, because adding to a
    // session that is not there throws.
    ASSERT_TRUE(pumpUntil([&] { return run(bookB.collection().doc(id).get()).exists(); }));
    run(bookA.addEntry(id,
            CropEntry::purchase(
                    QStringLiteral("ສາລີ"), 100, core::UnitCost(2500), "cash", "LAK", 10)));
    run(bookB.addEntry(id,
            CropEntry::purchase(QStringLiteral("ກາເຟ"), 5, core::UnitCost(40), "cash", "LAK", 11)));
    run(bookA.addEntry(id,
            CropEntry::purchase(
                    QStringLiteral("ເຂົ້າ"), 1, core::UnitCost(3000), "cash", "LAK", 12)));
    // In the order of the times 10, 11 and 12, although the middle entry was weighed on the other
    // device.
    const QString all = QStringLiteral("ສາລີ ກາເຟ ເຂົ້າ");
    ASSERT_TRUE(pumpUntil([&] {
        return names(bookA, id).join(u' ') == all && names(bookB, id).join(u' ') == all;
    })) << names(bookA, id).join(u' ').toStdString() << " / " << names(bookB, id).join(u' ').toStdString();

    // Removes on the second device an entry that the first one added.
    EXPECT_TRUE(run(bookB.removeEntry(id, 10, QStringLiteral("ສາລີ"))));
    // Added without waiting for the removal to arrive, so the two changes cross. Both must hold in
    // the end: time 10 gone, time 13 present.
    run(bookA.addEntry(id,
            CropEntry::purchase(QStringLiteral("ຖົ່ວ"), 2, core::UnitCost(100), "cash", "LAK", 13)));
    const QString after = QStringLiteral("ກາເຟ ເຂົ້າ ຖົ່ວ");
    ASSERT_TRUE(pumpUntil([&] {
        return names(bookA, id).join(u' ') == after && names(bookB, id).join(u' ') == after;
    })) << names(bookA, id).join(u' ').toStdString() << " / " << names(bookB, id).join(u' ').toStdString();
}

} // namespace
