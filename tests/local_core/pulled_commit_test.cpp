// How a pulled page commits (without waiting for the disk, that commit alone), and the worker
// that copies the write-ahead log back into the store's file off the event loop.

#include "local_core/wal_checkpointer.h"

#include <QFileInfo>

#include <stdexcept>

#include "local_core/store/catalogue_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/pulls_store.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

class PulledCommit : public StoreTest
{
protected:
    // The connection's setting now: 1 is NORMAL (no wait for the disk), 2 is FULL.
    int synchronous() { return int(count("PRAGMA synchronous")); }
};

// Only the pulled page's own commit leaves the disk alone: inside another block it is part of
// that block's durable commit, and after it (a failed page too) every write waits again.
TEST_F(PulledCommit, OnlyAPulledPagesOwnCommitSkipsWaitingForTheDisk)
{
    ASSERT_NE(db->walCheckpointer(), nullptr);
    EXPECT_EQ(synchronous(), 2);
    std::vector<local_core::StoreChange> heard;
    db->changeDetails(&*db, [&](const local_core::StoreChange &c) { heard.push_back(c); });

    int during = 0;
    db->atomicallyPulled([&] {
        db->pulls().applyRemoteProduct(q("s1"), q("p1"), Json{{"id", "p1"}, {"name", "Tea"}});
        db->pulls().applyRemoteProduct(q("s1"), q("p2"), Json{{"id", "p2"}, {"name", "Rice"}});
        db->pulls().setPullCursorFor(q("s1"), q("docs"), q("c2"));
        during = synchronous();
    });
    EXPECT_EQ(during, 1);
    EXPECT_EQ(synchronous(), 2);
    deliver();
    ASSERT_EQ(heard.size(), 1u); // one event for the page, after its commit, naming its ids
    EXPECT_EQ(heard[0].collection, q("products"));
    EXPECT_EQ(heard[0].ids, (QStringList{q("p1"), q("p2")}));

    db->atomically([&] {
        db->atomicallyPulled([&] {
            db->pulls().setPullCursorFor(q("s1"), q("docs"), q("c3"));
            during = synchronous();
        });
    });
    EXPECT_EQ(during, 2);

    EXPECT_THROW(db->atomicallyPulled([&] {
        db->pulls().applyRemoteProduct(q("s1"), q("p3"), Json{{"id", "p3"}, {"name", "Salt"}});
        db->pulls().setPullCursorFor(q("s1"), q("docs"), q("c4"));
        throw std::runtime_error("the page could not be written");
    }),
            std::runtime_error);
    EXPECT_EQ(synchronous(), 2);
    EXPECT_EQ(db->pulls().pullCursorFor(q("s1"), q("docs")), q("c3")); // the cursor went back with its rows
    EXPECT_FALSE(db->catalogue().productRow(q("s1"), q("p3")));

    db->orders().saveSale(sale(q("o1"), 1735689600000));
    reopen();
    EXPECT_TRUE(db->orders().orderExists(q("s1"), q("o1")));
    EXPECT_TRUE(db->catalogue().productRow(q("s1"), q("p2")));
}

// Commits past SQLite's mark no longer copy the log back themselves: the worker does, on its
// own connection, and what was written reads back whole after reopening.
TEST_F(PulledCommit, TheLogIsCopiedBackIntoTheFileByTheWorker)
{
    local_core::WalCheckpointer *worker = db->walCheckpointer();
    ASSERT_NE(worker, nullptr);
    const QString big(64 * 1024, QLatin1Char('x'));
    constexpr int kRounds = 40;
    constexpr int kPerRound = 8; // 40 x 8 x 64 KB: about five times SQLite's mark
    for (int round = 0; round < kRounds; ++round) {
        const auto write = [&] {
            for (int k = 0; k < kPerRound; ++k)
                db->setMeta(QStringLiteral("k%1-%2").arg(round).arg(k), big + QString::number(round));
        };
        if (round % 2)
            db->atomically(write);
        else
            db->atomicallyPulled(write);
    }
    worker->waitIdle();
    EXPECT_GE(worker->copies(), 1);
    // Pages reach the file itself only by being copied back from the log.
    const qint64 written = qint64(kRounds) * kPerRound * big.size();
    EXPECT_GT(QFileInfo(path(q("vexlo_pos.db"))).size(), written / 2);

    reopen();
    EXPECT_EQ(db->getMeta(q("k0-0")), big + q("0"));
    EXPECT_EQ(db->getMeta(q("k39-7")), big + q("39"));
}

// Under writes without a pause the worker's copy may be incomplete whenever the next write
// starts, and only a complete copy lets the log start over: past eight times the mark the
// commit copies the log back itself, once the worker's copy is over, so the log stays within
// that size however the worker keeps up.
TEST_F(PulledCommit, WritesWithoutAPauseStartTheLogOverPastItsHighMark)
{
    ASSERT_NE(db->walCheckpointer(), nullptr);
    const QString value(12 * 1024, QLatin1Char('y'));
    constexpr int kRounds = 4000; // a few log pages each: about twice the high mark in all
    for (int round = 0; round < kRounds; ++round) {
        db->atomicallyPulled(
                [&] { db->setMeta(QStringLiteral("w%1").arg(round % 16), value + QString::number(round)); });
    }
    db->walCheckpointer()->waitIdle();
    // A log holds a 24-byte header per page; one round writes well under 400 pages.
    constexpr qint64 kFrame = 4096 + 24;
    const qint64 highMark = qint64(8 * local_core::WalCheckpointer::kPages + 400) * kFrame + 32;
    EXPECT_LE(QFileInfo(path(q("vexlo_pos.db-wal"))).size(), highMark);
    EXPECT_EQ(db->getMeta(q("w15")), value + QString::number(kRounds - 1));
}

// A store set not to wait for the disk has no flush to keep off its commits: a commit past the
// mark copies the log back itself, completely, so the next write starts the log over and it
// never grows much past the mark; the worker is not asked.
TEST_F(PulledCommit, AStoreThatDoesNotWaitForTheDiskCopiesTheLogInItsCommits)
{
    ASSERT_NE(db->walCheckpointer(), nullptr);
    db->database().exec("PRAGMA synchronous = OFF");
    const QString value(12 * 1024, QLatin1Char('z'));
    constexpr int kRounds = 1500; // a few log pages each: several times the mark in all
    for (int round = 0; round < kRounds; ++round)
        db->setMeta(QStringLiteral("n%1").arg(round % 16), value + QString::number(round));
    db->walCheckpointer()->waitIdle();
    EXPECT_EQ(db->walCheckpointer()->copies(), 0);
    constexpr qint64 kFrame = 4096 + 24;
    const qint64 mark = qint64(local_core::WalCheckpointer::kPages + 400) * kFrame + 32;
    EXPECT_LE(QFileInfo(path(q("vexlo_pos.db-wal"))).size(), mark);
    EXPECT_GT(QFileInfo(path(q("vexlo_pos.db"))).size(), qint64(value.size()) * 16);
    reopen();
    EXPECT_EQ(db->getMeta(q("n11")), value + QString::number(kRounds - 1));
}

} // namespace
