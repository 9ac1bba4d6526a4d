/*
 * Checks how local changes queue as jobs for the server: which jobs fold together, which replace
 * one another, how they are numbered, and how completing or failing one changes its row. Tests
 * enqueue through the outbox itself or through the documents and orders stores, then read the
 * queue back with outboxTake, which leaves the jobs in place until outboxDone. Expected numbers
 * start from the fixture's manual clock, so they are exact. Several tests reopen the store midway
 * to show that a result comes from the file and not from memory.
 */
#include <QRegularExpression>

#include <map>

#include "store_fixture.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"
#include "local_core/sql_values.h"

using namespace storetest;
using local_core::LocalDb;

namespace {

class OutboxTest : public StoreTest
{
protected:
    // Finds the one waiting job of a kind. The count check does not end the test: with no match
    // the caller gets an empty entry, with several the first, and the test goes on with a failure
    // recorded. It reads at most 1000 jobs and takes nothing off the queue.
    local_core::OutboxEntry only(const QString &op)
    {
        std::vector<local_core::OutboxEntry> found;
        for (auto &e : db->outbox().outboxTake(1000)) {
            if (e.op == op)
                found.push_back(e);
        }
        EXPECT_EQ(found.size(), 1u) << op.toStdString();
        return found.empty() ? local_core::OutboxEntry{} : found.front();
    }
};

TEST_F(OutboxTest, StockChangesAreNeverFoldedAndTheirSequenceAlwaysRises)
{
    const qint64 now = clock.nowMs();
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), 2);
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), -1);
    // With the clock a minute behind, a number taken from the clock alone would sort before the
    // two already given out. The next one has to follow the last number used instead, which gives
    // now + 2.
    clock.setNowMs(now - 60000); // the clock went back
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), 4.5);
    reopen();
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), 1);
    // The first job takes the clock's now and the rest each take one more than the last, so three
    // equal refs stay apart by their suffix. The fourth, now + 3, comes after the reopen, so the
    // last number must have been read from the file.
    EXPECT_EQ(jobs(),
            (QStringList{QStringLiteral("stock_delta s1/p1#%1").arg(now),
                    QStringLiteral("stock_delta s1/p1#%1").arg(now + 1),
                    QStringLiteral("stock_delta s1/p1#%1").arg(now + 2),
                    QStringLiteral("stock_delta s1/p1#%1").arg(now + 3)}));
    const auto first = db->outbox().outboxTake(1).front();
    EXPECT_EQ(first.payload,
            (Json{{"shopId", "s1"}, {"productId", "p1"}, {"delta", 2.0},
                    {"device", db->deviceId().toStdString()}}));
    // Json equality holds between 2 and 2.0, so the comparison above would pass for an integer
    // too; only the text shows the difference.
    EXPECT_EQ(first.payload["delta"].dump(), "2.0"); // a real, as the server expects
}

// The numbers one transaction takes are stored with it, once; a transaction rolled back
// hands its numbers out again.
TEST_F(OutboxTest, NumbersTakenInOneTransactionAreStoredWithItAndARollbackGivesThemBack)
{
    const qint64 now = clock.nowMs();
    db->atomically([&] {
        db->outbox().enqueueStockDelta(q("s1"), q("p1"), 1);
        db->outbox().enqueueStockDelta(q("s1"), q("p2"), 1);
        db->documents().incDocField(q("s1"), q("members"), q("m1"), q("points"), Json(2));
    });
    // The meta value is the last number used, not the next one. The two stock changes take now and
    // now + 1, and the field increment takes now + 2 from the same counter.
    EXPECT_EQ(db->getMeta(q("local_seq")), QString::number(now + 2));
    EXPECT_THROW(db->atomically([&] {
        db->outbox().enqueueStockDelta(q("s1"), q("p1"), 5);
        throw std::runtime_error("the sale failed");
    }),
            std::runtime_error);
    // The failed block had taken now + 3, but the stored value is back at now + 2, so that number
    // goes to p3 below.
    EXPECT_EQ(db->getMeta(q("local_seq")), QString::number(now + 2));
    db->outbox().enqueueStockDelta(q("s1"), q("p3"), 1);
    reopen();
    db->atomically([&] { db->outbox().enqueueStockDelta(q("s1"), q("p4"), 1); });
    // The increment shares one run of numbers with the stock changes, and there is no gap where
    // the rolled back job was. p4 follows the reopen and still continues from p3.
    EXPECT_EQ(jobs(),
            (QStringList{QStringLiteral("stock_delta s1/p1#%1").arg(now),
                    QStringLiteral("stock_delta s1/p2#%1").arg(now + 1),
                    QStringLiteral("doc_inc s1/members/m1#%1").arg(now + 2),
                    QStringLiteral("stock_delta s1/p3#%1").arg(now + 3),
                    QStringLiteral("stock_delta s1/p4#%1").arg(now + 4)}));
}

TEST_F(OutboxTest, DeviceIdIsMadeOnceAndKept)
{
    const QString id = db->deviceId();
    EXPECT_TRUE(QRegularExpression(q("^[a-z0-9]{20}$")).match(id).hasMatch()) << id.toStdString();
    // The random source belongs to the fixture and outlives the reopen, so an id made anew would
    // come from later draws. An equal id therefore means it was read back from the meta table.
    reopen();
    EXPECT_EQ(db->deviceId(), id);
    EXPECT_EQ(db->getMeta(q("device_id")), id);
}

TEST_F(OutboxTest, DocumentPutsFoldIntoOneJobAtTheEndOfTheQueue)
{
    db->outbox().enqueueDocPut(
            q("s1"), q("members"), q("m1"), Json{{"phone", "1"}}, QStringList{q("phone")});
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), 1);
    db->outbox().enqueueDocPut(q("s1"), q("members"), q("m1"), Json{{"name", "Ann"}, {"phone", "1"}},
            QStringList{q("name")});
    // The stock job's ref ends in a number, so jobs()[0] stands for itself here and the next line
    // checks its kind. What matters is the place of the put: it was queued first, and folding
    // moved it behind the stock change.
    EXPECT_EQ(jobs(), (QStringList{jobs()[0], q("doc_put s1/members/m1")}));
    EXPECT_TRUE(jobs()[0].startsWith(q("stock_delta")));
    auto folded = only(q("doc_put"));
    // The keys are the union of both puts in sorted order: phone came first and name second, yet
    // name leads the list.
    EXPECT_EQ(folded.payload["mergeKeys"], (Json{"name", "phone"}));
    EXPECT_EQ(folded.payload["data"], (Json{{"name", "Ann"}, {"phone", "1"}}));

    // A merge put over a waiting whole-document put stays a whole-document put.
    db->outbox().enqueueDocPut(q("s1"), q("members"), q("m2"), Json{{"name", "Bo"}});
    db->outbox().enqueueDocPut(q("s1"), q("members"), q("m2"), Json{{"name", "Bo"}, {"phone", "2"}},
            QStringList{q("phone")});
    for (const auto &e : db->outbox().outboxTake(100)) {
        if (e.refId == q("s1/members/m2"))
            EXPECT_FALSE(e.payload.contains("mergeKeys"));
    }
}

// A whole put carries the document as the device held it before its first waiting change,
// so its push can tell a server copy another device changed meanwhile.
TEST_F(OutboxTest, AWholePutKeepsTheBaseOfItsFirstWaitingChange)
{
    // A pulled document gives the device its server copy. The first put records that copy, name
    // Ann, as its base; the second finds Ann B in the store but must keep Ann, because the server
    // has not seen Ann B.
    db->pulls().applyRemoteDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Ann"}});
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Ann B"}});
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Ann C"}, {"phone", "1"}});
    auto put = only(q("doc_put"));
    EXPECT_EQ(put.payload["base"], (Json{{"name", "Ann"}}));
    EXPECT_EQ(put.payload["data"], (Json{{"name", "Ann C"}, {"phone", "1"}}));

    // After a waiting delete the put replaces whatever the server holds; merge puts carry
    // their keys instead.
    db->documents().deleteDoc(q("s1"), q("members"), q("m1"));
    // The put takes the waiting delete's place in the queue, and the base recorded before the
    // delete is not carried over.
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Dee"}});
    EXPECT_FALSE(only(q("doc_put")).payload.contains("base"));
    db->pulls().applyRemoteDoc(q("s1"), q("members"), q("m2"), Json{{"name", "Bo"}});
    db->documents().putDoc(q("s1"), q("members"), q("m2"), Json{{"phone", "2"}}, LocalDb::Merge::Yes);
    for (const auto &e : db->outbox().outboxTake(100)) {
        if (e.refId == q("s1/members/m2"))
            EXPECT_FALSE(e.payload.contains("base"));
    }
}

// A document added under a new id is stored and queued as a put of that id would be; an id
// stored already, even deleted, is put as an ordinary put.
TEST_F(OutboxTest, AnAddedDocumentIsWrittenAsAPutOfItsNewId)
{
    const QString col = q("stock_movements");
    // The body brings an id of its own to show that the id passed to the call wins: the stored
    // document reads back add1, not ignored.
    const Json data{{"productId", "p1"}, {"quantityChange", -2}, {"id", "ignored"}};
    db->documents().putDoc(q("s1"), col, q("put1"), data);
    db->documents().addDoc(q("s1"), col, q("add1"), data);
    std::map<QString, Json> payloads;
    for (const auto &e : db->outbox().outboxTake(100)) {
        ASSERT_EQ(e.op, q("doc_put"));
        Json p = e.payload;
        // The id is the one field in which the two payloads may differ, so it is removed before
        // they are compared.
        p.erase("id");
        payloads[e.refId] = p;
    }
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[q("s1/stock_movements/add1")], payloads[q("s1/stock_movements/put1")]);
    // An empty object means the device held nothing under this id. That is not the same as having
    // no base at all, which is what a put over a waiting delete has, as checked further down.
    EXPECT_EQ(payloads[q("s1/stock_movements/add1")]["base"], Json::object());
    Json added = *db->documents().doc(q("s1"), col, q("add1"));
    Json put = *db->documents().doc(q("s1"), col, q("put1"));
    EXPECT_EQ(added["id"], "add1");
    added.erase("id");
    put.erase("id");
    EXPECT_EQ(added, put);

    db->documents().deleteDoc(q("s1"), col, q("add1"));
    // The id is no longer new although its document is deleted, so adding it must replace the
    // waiting delete and leave a single doc_put for this ref.
    db->documents().addDoc(q("s1"), col, q("add1"), Json{{"note", "again"}});
    EXPECT_EQ((*db->documents().doc(q("s1"), col, q("add1")))["note"], "again");
    QStringList forAdd1;
    for (const auto &e : db->outbox().outboxTake(100)) {
        if (e.refId == q("s1/stock_movements/add1")) {
            forAdd1 << e.op;
            EXPECT_FALSE(e.payload.contains("base")) << "a waiting delete leaves a replacement";
        }
    }
    EXPECT_EQ(forAdd1, QStringList{q("doc_put")});
}

// A put's job is the text of its payload's map, written from the body's text: the same
// bytes as the map written whole, for an added, a whole, a merged and a folded put.
TEST_F(OutboxTest, DocumentJobsAreTheTextsOfTheirPayloads)
{
    // The values are ones where two ways of writing Json could part: text outside ASCII, escaped
    // quotes, a fraction, a negative number, an array and a nested object.
    const Json body{{"name", "ນ້ຳ \"ດື່ມ\""}, {"qty", 0.1}, {"n", -3}, {"tags", Json::array({1, "a"})},
            {"at", {{"__ts", 5}}}};
    // Gives the job's stored text rather than its decoded payload, since decoding would hide
    // differences in bytes. Without a matching job it gives an empty string, which equals none of
    // the expected texts.
    auto text = [&](const QString &id) {
        for (const auto &e : db->outbox().outboxTake(100))
            if (e.refId == q("s1/c/") + id)
                return e.payloadText.toStdString();
        return std::string();
    };
    auto payload = [&](const char *id, const Json &data) {
        return Json{{"shopId", "s1"}, {"col", "c"}, {"id", id}, {"data", data}};
    };
    auto stored = [&](const char *id) {
        return scalar(("SELECT json FROM docs WHERE id = '" + std::string(id) + "'").c_str())
                .toStdString();
    };

    db->documents().addDoc(q("s1"), q("c"), q("added"), body);
    Json want = payload("added", body);
    want["base"] = Json::object();
    EXPECT_EQ(text(q("added")), local_core::dumpText(want));
    EXPECT_EQ(stored("added"), local_core::dumpText(body));

    db->pulls().applyRemoteDoc(q("s1"), q("c"), q("whole"), Json{{"name", "old"}});
    db->documents().putDoc(q("s1"), q("c"), q("whole"), body);
    want = payload("whole", body);
    want["base"] = Json{{"name", "old"}};
    EXPECT_EQ(text(q("whole")), local_core::dumpText(want));

    // The body's id x must appear neither in the data nor among the merge keys. The second put
    // then folds into the first: data holds both a and b, and the keys are listed as a, b although
    // b was written first.
    db->documents().putDoc(q("s1"), q("c"), q("merged"), Json{{"b", 1}, {"id", "x"}},
            LocalDb::Merge::Yes);
    db->documents().putDoc(q("s1"), q("c"), q("merged"), Json{{"a", "é"}}, LocalDb::Merge::Yes);
    want = payload("merged", Json{{"b", 1}, {"a", "é"}});
    want["mergeKeys"] = Json::array({"a", "b"});
    EXPECT_EQ(text(q("merged")), local_core::dumpText(want));
    EXPECT_EQ(stored("merged"), local_core::dumpText(Json{{"b", 1}, {"a", "é"}}));

    db->documents().deleteDoc(q("s1"), q("c"), q("whole"));
    // The waiting delete leaves this put without a base, and the id inside the body is dropped
    // from both the job and the stored row.
    db->documents().putDoc(q("s1"), q("c"), q("whole"), Json{{"id", "whole"}, {"k", 2}});
    EXPECT_EQ(text(q("whole")), local_core::dumpText(payload("whole", Json{{"k", 2}})));
    EXPECT_EQ(stored("whole"), local_core::dumpText(Json{{"k", 2}}));
}

TEST_F(OutboxTest, PutAndDeleteOfOneDocumentReplaceEachOtherButIncrementsStay)
{
    db->outbox().enqueueDocDelete(q("s1"), q("members"), q("m1"));
    db->outbox().enqueueDocPut(q("s1"), q("members"), q("m1"), Json{{"name", "Ann"}});
    EXPECT_EQ(jobs(), QStringList{q("doc_put s1/members/m1")});

    db->documents().incDocField(q("s1"), q("members"), q("m1"), q("points"), Json(3));
    // The delete removes the waiting doc_put but not the increment, and it queues behind that
    // increment. Three changes to the document are thus left as two jobs, in the order they must
    // be pushed.
    db->outbox().enqueueDocDelete(q("s1"), q("members"), q("m1"));
    const QStringList after = jobs();
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(after[0].startsWith(q("doc_inc s1/members/m1#")));
    EXPECT_EQ(after[1], q("doc_delete s1/members/m1"));
}

TEST_F(OutboxTest, RewritingAParkedJobMakesItWaitAgainInItsPlace)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    // With the create completed, the update becomes the head of the queue, ahead of the stock
    // change, which is the place a parked job could block.
    db->outbox().outboxDone(db->outbox().outboxTake(1).front());
    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "paid"}});
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), 1);
    auto update = only(q("order_update"));
    // Each failure counts one try, and five reach the limit of 5 that the calls below pass in, so
    // the job is parked but still in the queue.
    for (int i = 0; i < 5; ++i)
        db->outbox().outboxFail(update.seq, q("permanent: refused"));
    EXPECT_EQ(db->outbox().outboxParkedCount(5, 1000), 1);
    EXPECT_EQ(db->outbox().outboxTakeWaiting(200, 5).size(), 1u); // the parked head hides nothing
    EXPECT_EQ(db->outbox().outboxTakeWaiting(200, 5)[0].op, q("stock_delta"));

    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "voided"}});
    auto again = only(q("order_update"));
    // Unlike a folded document put, a rewritten order update keeps its place and seq. Its tries go
    // back to 0, so it is no longer parked.
    EXPECT_EQ(again.seq, update.seq);
    EXPECT_EQ(again.tries, 0);
    EXPECT_EQ(again.payload["status"], "voided");
    EXPECT_EQ(db->outbox().outboxParkedCount(5, 1000), 0);
}

TEST_F(OutboxTest, CompletingAJobKeepsOneReplacedDuringItsPush)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    db->orders().saveSale(sale(q("o2"), 1000));
    EXPECT_EQ(db->orders().unsyncedOrders(), 2);
    db->outbox().outboxDone(db->outbox().outboxTake(1).front());
    EXPECT_EQ(db->orders().unsyncedOrders(), 1);
    EXPECT_EQ(db->orders().orderById(q("o1"))->at("synced"), 1);

    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "paid"}});
    // This is a copy of the job as it stood before the next rewrite, as a pusher would hold it
    // while waiting for the reply.
    auto sent = only(q("order_update"));
    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "voided"}}); // while `sent` is pushed
    // The rewritten job has the same seq as the copy, so completing by seq alone would delete the
    // voided status before it was ever sent.
    db->outbox().outboxDone(sent);
    auto kept = only(q("order_update"));
    EXPECT_EQ(kept.seq, sent.seq);
    EXPECT_EQ(kept.payload["status"], "voided");
    db->outbox().outboxDone(kept);
    EXPECT_EQ(db->outbox().outboxCount(), 1);

    // A job deleted meanwhile completes without effect.
    auto create2 = only(q("order_create"));
    db->database().exec("DELETE FROM outbox");
    // The job's row is gone, so completing the old copy must not mark o2 as synced: the order
    // still reads 0.
    db->outbox().outboxDone(create2);
    EXPECT_EQ(db->orders().orderById(q("o2"))->at("synced"), 0);
}

TEST_F(OutboxTest, RetryableFailureNotesTheErrorWithoutCountingATry)
{
    db->orders().saveSale(sale(q("o1"), 1000));
    const qint64 seq = db->outbox().outboxTake(1).front().seq;
    db->outbox().outboxFail(seq, q("retryable: offline"), LocalDb::TryCount::Keep);
    auto e = db->outbox().outboxTake(1).front();
    EXPECT_EQ(e.tries, 0);
    EXPECT_EQ(e.lastError, q("retryable: offline"));
    db->outbox().outboxFail(seq, q("permanent: 400"));
    e = db->outbox().outboxTake(1).front();
    EXPECT_EQ(e.tries, 1);
    EXPECT_EQ(e.lastError, q("permanent: 400"));
}

TEST_F(OutboxTest, PendingJobChecksMatchExactlyTheirOwnDocumentAndOrder)
{
    // The underscore matches any single character in an SQL LIKE pattern, and LIKE ignores ASCII
    // case, so axb and A_B would both match a pattern built from a_b. The increment's ref also
    // ends in a number, so the check must accept that suffix without taking the shorter id a for a
    // match.
    db->documents().incDocField(q("s1"), q("members"), q("a_b"), q("points"), Json(1));
    EXPECT_TRUE(db->outbox().hasPendingDocJob(q("s1"), q("members"), q("a_b")));
    EXPECT_FALSE(db->outbox().hasPendingDocJob(q("s1"), q("members"), q("axb")));
    EXPECT_FALSE(db->outbox().hasPendingDocJob(q("s1"), q("members"), q("A_B")));
    EXPECT_FALSE(db->outbox().hasPendingDocJob(q("s1"), q("members"), q("a")));
    db->documents().putDoc(q("s1"), q("products"), q("p%"), Json::object());
    EXPECT_TRUE(db->outbox().hasPendingDocJob(q("s1"), q("products"), q("p%")));
    EXPECT_FALSE(db->outbox().hasPendingDocJob(q("s1"), q("products"), q("p1")));

    EXPECT_FALSE(db->outbox().hasPendingOrderJob(q("o1")));
    // The order was never saved here, yet deleting it still queues a job that the check finds.
    db->orders().deleteOrder(q("s1"), q("o1"));
    EXPECT_TRUE(db->outbox().hasPendingOrderJob(q("o1")));
}

TEST_F(OutboxTest, UndecodablePayloadIsSkippedByReaders)
{
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), 2);
    // The broken row sits between two good ones, so a reader that stopped at it would lose the
    // later change. Two jobs are read and the deltas add up to 2 + 3 = 5, while outboxCount still
    // counts all three rows.
    db->database().exec("INSERT INTO outbox (op, ref_id, payload, created_ms) VALUES "
                        "('stock_delta', 's1/p1#x', '{oops', 0)");
    db->outbox().enqueueStockDelta(q("s1"), q("p1"), 3);
    EXPECT_EQ(db->outbox().outboxTake(10).size(), 2u);
    EXPECT_EQ(db->outbox().outboxCount(), 3);
    EXPECT_EQ(db->pulls().pendingStockDeltas(q("s1")), (std::map<QString, double>{{q("p1"), 5.0}}));
}

} // namespace
