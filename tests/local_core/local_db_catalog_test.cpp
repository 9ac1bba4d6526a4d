/*
 * Writes products and documents through the store and checks what a write leaves behind: the rows
 * in the tables, the jobs waiting in the outbox and the events sent to listeners. Events are
 * queued by the write and reach the listeners in deliver(), so the tests collect them in lists and
 * compare those afterwards. Where a state cannot be produced through the store, such as a damaged
 * JSON text, the tests write it with plain SQL. Others look at the kept SQLite statements or at
 * the product revision to pin down costs that the results alone would not show.
 */
#include "store_fixture.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"

#include <sqlite3.h>

using namespace storetest;
using local_core::LocalDb;

namespace {

class CatalogTest : public StoreTest
{
protected:
    // Returns the payload of the first waiting job of that kind, or a null Json when there is
    // none. Taking jobs leaves them in the outbox until outboxDone, so this can be called
    // repeatedly.
    Json payloadOf(const QString &op)
    {
        for (const auto &e : db->outbox().outboxTake(1000)) {
            if (e.op == op)
                return e.payload;
        }
        return Json();
    }
};

// The product revision tells readers whether the catalogue has changed in more than stock. Going
// from 10 to 4 in stock leaves it at 1, while the new name moves it to 2.
TEST_F(CatalogTest, RevisionMovesForCatalogChangesButNotForStockAlone)
{
    QStringList events;
    db->docChanges(db.get(), [&](const QString &c) { events << c; });
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 10));
    EXPECT_EQ(db->productsRevision(), 1);

    clock.advance(1000);
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 4));
    EXPECT_EQ(db->productsRevision(), 1);
    const Json row = *db->catalogue().productRow(q("s1"), q("p1"));
    EXPECT_EQ(row["stock"], 4);
    EXPECT_EQ(row["updated_ms"], clock.nowMs()); // rewritten all the same

    db->catalogue().upsertProduct(product(q("p1"), q("Green tea"), 4));
    EXPECT_EQ(db->productsRevision(), 2);
    // Spoils the stored text without the store's knowledge. The next upsert carries the same
    // product as before, but there is nothing readable to compare it with, so it has to count as a
    // change.
    db->database().exec("UPDATE products SET raw_json = 'garbage'");
    db->catalogue().upsertProduct(product(q("p1"), q("Green tea"), 4));
    EXPECT_EQ(db->productsRevision(), 3); // an undecodable stored text counts as different
    db->catalogue().deleteProduct(q("s1"), q("p1"));
    EXPECT_EQ(db->productsRevision(), 4);

    deliver();
    // Five events for four revisions: the four upserts and the delete each fire, including the
    // stock-only one, while the direct SQL update fires nothing.
    EXPECT_EQ(events, QStringList(5, q("products")));
}

TEST_F(CatalogTest, ClashingBarcodeFailsWithoutWritingOrFiring)
{
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 0, q("885")));
    // Sends out the first product's event before the listener is added, so anything heard later
    // could come only from the refused write.
    deliver();
    QStringList events;
    db->docChanges(db.get(), [&](const QString &c) { events << c; });
    // The second product has a new id but the barcode of the first, so the insert itself is
    // refused by the database. The checks that follow show that no event outlives the failed write
    // and no row is left.
    EXPECT_THROW(db->catalogue().upsertProduct(product(q("p2"), q("Coffee"), 0, q("885"))), base::SqlError);
    deliver();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(db->catalogue().productRow(q("s1"), q("p2")));
}

TEST_F(CatalogTest, ProductListsInDisplayOrderWithOrWithoutIngredientsAndRaw)
{
    // Products are added in an order that matches neither their names nor the expected list, so
    // the result has to come from the query's sorting.
    auto add = [&](const char *id, const char *name, qint64 sort, bool ingredient) {
        auto p = product(q(id), q(name));
        p.sortOrder = sort;
        p.isIngredient = ingredient;
        db->catalogue().upsertProduct(p);
    };
    add("c", "Coffee", 1, false);
    add("b", "Beans", 0, true);
    add("a", "Tea", 1, false);
    add("z", "Zinger", 0, false);
    auto ids = [](const std::vector<Json> &rows) {
        QStringList out;
        for (const Json &r : rows)
            out << QString::fromStdString(r["id"].get<std::string>());
        return out;
    };
    // Sorted by sortOrder first and by name within it: Beans and Zinger at 0, then Coffee and Tea
    // at 1. The ids c and a come out against their own order, so the id does not decide.
    EXPECT_EQ(ids(db->catalogue().products(q("s1"), LocalDb::Ingredients::Include)),
            (QStringList{q("b"), q("z"), q("c"), q("a")}));
    const auto sellable =
            db->catalogue().products(q("s1"), LocalDb::Ingredients::Exclude, LocalDb::WithRaw::No);
    EXPECT_EQ(ids(sellable), (QStringList{q("z"), q("c"), q("a")}));
    EXPECT_FALSE(sellable[0].contains("raw_json"));
    // Counts the columns of a row read without the raw text, so a column added to or lost from
    // this read shows up here.
    EXPECT_EQ(sellable[0].size(), 14u);
    EXPECT_TRUE(db->catalogue().products(q("s1"), LocalDb::Ingredients::Exclude)[0].contains("raw_json"));
}

TEST_F(CatalogTest, StockDeltaAddsToTheRowAndQueuesNothing)
{
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 10));
    db->catalogue().applyStockDeltaLocal(q("s1"), q("p1"), -3);
    // An id without a product must neither throw nor queue a job; a stock change can arrive for a
    // product this store does not hold.
    db->catalogue().applyStockDeltaLocal(q("s1"), q("missing"), 5);
    EXPECT_EQ(db->catalogue().productRow(q("s1"), q("p1"))->at("stock"), 7);
    EXPECT_EQ(db->outbox().outboxCount(), 0);
}

TEST_F(CatalogTest, PutWithMergeKeepsOtherFieldsAndQueuesItsKeys)
{
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Ann"}, {"phone", "020 1"}});
    // Finishes the job of the first put. Otherwise payloadOf would return that one, being the
    // earlier, instead of the job of the merge.
    db->outbox().outboxDone(db->outbox().outboxTake(1).front());
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"id", "m1"}, {"phone", "020 2"}},
            LocalDb::Merge::Yes);
    EXPECT_EQ(*db->documents().doc(q("s1"), q("members"), q("m1")),
            (Json{{"name", "Ann"}, {"phone", "020 2"}, {"id", "m1"}}));
    // The job carries the whole merged document in data, while mergeKeys names just what this call
    // supplied. The id is in neither, since it already has its own key in the payload.
    EXPECT_EQ(payloadOf(q("doc_put")),
            (Json{{"shopId", "s1"}, {"col", "members"}, {"id", "m1"},
                    {"data", {{"name", "Ann"}, {"phone", "020 2"}}}, {"mergeKeys", {"phone"}}}));
    EXPECT_EQ(scalar("SELECT json FROM docs"),
            q("{\"name\":\"Ann\",\"phone\":\"020 2\"}")); // stored without id

    // Without Merge::Yes the document is replaced, so the name is gone. The merge job was still
    // waiting, and payloadOf returns the earliest doc_put, so this put must also have taken the
    // merge keys out of the queue.
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"phone", "020 3"}});
    EXPECT_EQ(*db->documents().doc(q("s1"), q("members"), q("m1")), (Json{{"phone", "020 3"}, {"id", "m1"}}));
    EXPECT_FALSE(payloadOf(q("doc_put")).contains("mergeKeys"));
}

TEST_F(CatalogTest, DeletedDocumentsHideAndPutRevivesButIncrementDoesNot)
{
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Ann"}});
    db->documents().putDoc(q("s1"), q("members"), q("m2"), Json{{"name", "Bo"}});
    // A deleted document keeps its row, marked as deleted, and the reads skip it.
    db->documents().deleteDoc(q("s1"), q("members"), q("m1"));
    EXPECT_FALSE(db->documents().doc(q("s1"), q("members"), q("m1")));
    ASSERT_EQ(db->documents().docs(q("s1"), q("members")).size(), 1u);
    EXPECT_EQ(db->documents().docs(q("s1"), q("members"))[0]["id"], "m2");

    db->documents().incDocField(q("s1"), q("members"), q("m1"), q("points"), Json(5));
    EXPECT_FALSE(db->documents().doc(q("s1"), q("members"), q("m1")));
    // The query joins the text and the deleted flag, giving {"points":5} followed by 1. The
    // increment is recorded in the row, the old name is no longer there, and the document stays
    // hidden.
    EXPECT_EQ(scalar("SELECT json || deleted FROM docs WHERE id = 'm1'"), q("{\"points\":5}1"));

    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Ann again"}});
    EXPECT_EQ(db->documents().doc(q("s1"), q("members"), q("m1"))->at("name"), "Ann again");
    // Deleting a document this store has no row for creates no marked row, but the job is queued
    // all the same.
    db->documents().deleteDoc(q("s1"), q("members"), q("never"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM docs WHERE id = 'never'"), 0);
    EXPECT_EQ(jobs().last(), q("doc_delete s1/members/never"));
}

// The collection reads take the collection as a bound value. SQLite plans a statement again
// at each run when a bound value may change its plan, as one compared with a partial index's
// own collection would; a read alternating between collections is planned once.
TEST_F(CatalogTest, CollectionReadsKeepTheirPlanAcrossCollections)
{
    db->documents().putDoc(q("s1"), q("stock_movements"), q("mv1"), Json{{"date", "d1"}});
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json{{"name", "Ann"}});
    db->documents().putDoc(q("s1"), q("tickets"), q("t1"), Json{{"kind", "parking"}});
    // Several rounds over changing collections, because a statement is planned again, if at all,
    // when it runs with another bound value. The last collection has no documents and covers the
    // empty result.
    for (int round = 0; round < 3; ++round) {
        for (const char *col : {"stock_movements", "members", "tickets", "inventory_products"}) {
            const std::vector<Json> docs = db->documents().docs(q("s1"), q(col));
            const std::vector<local_core::DocFieldValues> values =
                    db->documents().docFieldValues(q("s1"), q(col), {q("name")});
            const size_t expected = QLatin1String(col) == QLatin1String("inventory_products") ? 0 : 1;
            ASSERT_EQ(docs.size(), expected) << col;
            ASSERT_EQ(values.size(), expected) << col;
        }
    }
    EXPECT_EQ(db->documents().docFieldValues(q("s1"), q("members"), {q("name")})[0].values[0], "Ann");

    int kept = 0;
    // Walks the statements still prepared on this connection; passing null starts at the first.
    // The reads above are found by their SQL text.
    for (sqlite3_stmt *st = sqlite3_next_stmt(db->database().handle(), nullptr); st;
            st = sqlite3_next_stmt(db->database().handle(), st)) {
        const std::string sql = sqlite3_sql(st);
        if (sql.find("FROM docs WHERE shop_id") == std::string::npos)
            continue;
        ++kept;
        // SQLite counts here how often it prepared the statement again by itself. The last
        // argument, 0, reads the counter without resetting it.
        EXPECT_EQ(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0), 0) << sql;
    }
    // Without this the loop could pass by finding no statement at all. Both docs and
    // docFieldValues are expected to leave one.
    EXPECT_GE(kept, 2);
}

TEST_F(CatalogTest, IncrementIsAdditiveAndQueuesTheIncrementItself)
{
    // An increment of zero changes nothing, so it must create neither the document nor a job.
    db->documents().incDocField(q("s1"), q("counters"), q("c1"), q("n"), Json(0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM docs"), 0);
    EXPECT_EQ(db->outbox().outboxCount(), 0);

    // The first real increment creates the document with the delta as its value. The next two
    // bring it to 5 + 2 + 0.5 = 7.5.
    db->documents().incDocField(q("s1"), q("counters"), q("c1"), q("n"), Json(5));
    EXPECT_EQ(*db->documents().doc(q("s1"), q("counters"), q("c1")), (Json{{"n", 5}, {"id", "c1"}}));
    db->documents().incDocField(q("s1"), q("counters"), q("c1"), q("n"), Json(2));
    db->documents().incDocField(q("s1"), q("counters"), q("c1"), q("n"), Json(0.5));
    EXPECT_EQ(db->documents().doc(q("s1"), q("counters"), q("c1"))->at("n"), 7.5);

    // Three increments stay three jobs in write order, each with its own delta. They are not
    // folded into a total, and the integers are still integers in the payload.
    QStringList deltas;
    for (const auto &e : db->outbox().outboxTake(10)) {
        EXPECT_EQ(e.op, q("doc_inc"));
        EXPECT_TRUE(e.refId.startsWith(q("s1/counters/c1#")));
        deltas << QString::fromStdString(e.payload["delta"].dump());
    }
    EXPECT_EQ(deltas, (QStringList{q("5"), q("2"), q("0.5")}));

    db->documents().putDoc(q("s1"), q("counters"), q("c2"), Json{{"n", "seven"}});
    // Taken after the put, whose own job is part of the count. Either bad increment, on a field
    // holding text or with a delta that is text, must fail before a row or job is written.
    const qint64 before = db->outbox().outboxCount();
    EXPECT_THROW(
            db->documents().incDocField(q("s1"), q("counters"), q("c2"), q("n"), Json(1)), base::DecodeError);
    EXPECT_THROW(
            db->documents().incDocField(q("s1"), q("counters"), q("c2"), q("m"), Json("1")), base::DecodeError);
    EXPECT_EQ(db->outbox().outboxCount(), before);
    EXPECT_EQ(db->documents().doc(q("s1"), q("counters"), q("c2"))->at("n"), "seven");
}

TEST_F(CatalogTest, UndecodableDocumentReadsAsItsIdOnly)
{
    db->documents().putDoc(q("s1"), q("config"), q("main"), Json{{"shopName", "Noy"}});
    // The text is valid JSON but not an object, so it has no fields to read. The document still
    // appears, with the id taken from its row.
    db->database().exec("UPDATE docs SET json = '[1,2]'");
    EXPECT_EQ(*db->documents().doc(q("s1"), q("config"), q("main")), (Json{{"id", "main"}}));
    EXPECT_EQ(db->documents().docs(q("s1"), q("config"))[0], (Json{{"id", "main"}}));
}

TEST_F(CatalogTest, ChangeStreamDeliversLaterInWriteOrderToMatchingListeners)
{
    db->documents().putDoc(q("s1"), q("members"), q("early"), Json::object()); // fired before anyone listens
    QStringList all, members;
    QObject context;
    db->docChanges(&context, [&](const QString &c) { all << c; });
    db->docChanges(
            &context, [&](const QString &c) { members << c; }, q("members"));

    db->catalogue().upsertProduct(product(q("p1"), q("Tea")));
    db->documents().putDoc(q("s1"), q("members"), q("m1"), Json::object());
    db->orders().saveSale(sale(q("o1"), 1000));
    db->documents().incDocField(q("s1"), q("members"), q("m1"), q("points"), Json(1));
    // A listener that reads the store on an event sees at least the write behind it.
    std::vector<qint64> seen;
    // Added after the event of o1 has been fired, so it hears just the one of o2. By the time that
    // is delivered both sales are stored, hence a single entry of 2.
    db->docChanges(&context, [&](const QString &c) {
        if (c == QLatin1String("orders"))
            seen.push_back(db->orders().unsyncedOrders());
    });
    db->orders().saveSale(sale(q("o2"), 1000));
    EXPECT_TRUE(all.isEmpty());

    deliver();
    // One event per write and in write order across the stores: two writes to members are two
    // events, and the early one is missing because nobody was listening.
    EXPECT_EQ(all,
            (QStringList{q("products"), q("members"), q("orders"), q("members"), q("orders")}));
    EXPECT_EQ(members, (QStringList{q("members"), q("members")}));
    EXPECT_EQ(seen, std::vector<qint64>{2});
}

TEST_F(CatalogTest, ChangeEventsNameTheProductsWrittenAndAPageOnce)
{
    struct Heard
    {
        QString col;
        QStringList ids;
        bool everything;
    };
    std::vector<Heard> heard;
    QObject context;
    db->changeDetails(&context, [&](const local_core::StoreChange &c) {
        // Sorted so that the comparison does not depend on the order in which a change lists its
        // products.
        QStringList ids = c.ids;
        ids.sort();
        heard.push_back({c.collection, ids, c.everything});
    });
    const int start = db->productsRevision();
    db->catalogue().upsertProduct(product(q("p1"), q("Tea"), 10));
    db->catalogue().applyStockDeltaLocal(q("s1"), q("p1"), -1);
    // A pulled page: one event for the block, naming every product of it.
    db->atomically([&] {
        // Written as p3, p2, p4, which keeps write order apart from sorted order in the two checks
        // further down: the event's ids are sorted first, the revision log is not.
        for (const char *id : {"p3", "p2", "p4"})
            db->pulls().applyRemoteProduct(q("s1"), q(id), Json{{"name", id}});
        db->pulls().applyRemoteDoc(q("s1"), q("members"), q("m1"), Json::object());
    });
    db->catalogue().deleteProduct(q("s1"), q("p4"));
    deliver();
    // Upsert, stock change, the block's products, the block's members and the delete. The four
    // writes inside the block give one event for each collection they touch.
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0].ids, QStringList{q("p1")});
    EXPECT_EQ(heard[1].ids, QStringList{q("p1")}) << "a stock change names its product";
    EXPECT_EQ(heard[2].col, q("products"));
    EXPECT_EQ(heard[2].ids, (QStringList{q("p2"), q("p3"), q("p4")}));
    EXPECT_FALSE(heard[2].everything);
    EXPECT_EQ(heard[3].col, q("members"));
    EXPECT_EQ(heard[4].ids, QStringList{q("p4")});

    // The revision log gives the products changed since a revision, stock aside.
    const auto since = db->productsChangedSince(start + 1);
    ASSERT_TRUE(since);
    // Revision start + 1 is the insert of p1, and the stock change after it moved nothing, so the
    // list begins with the pulled page in write order. The product p4 is listed twice, for its
    // write and its delete.
    EXPECT_EQ(*since, (std::vector<QString>{q("s1/p3"), q("s1/p2"), q("s1/p4"), q("s1/p4")}));
    // A revision the store has not reached yet has no answer, which is different from an empty
    // list of changes.
    EXPECT_FALSE(db->productsChangedSince(db->productsRevision() + 1));
    // Compares the counter before and after each kind of read: listing the ingredients leaves it
    // alone, while reading just the ids of the sellable products adds one.
    const quint64 reads = db->catalogue().catalogueReads();
    db->catalogue().products(q("s1"), LocalDb::Ingredients::Only);
    EXPECT_EQ(db->catalogue().catalogueReads(), reads) << "the ingredients alone are not the catalogue";
    db->catalogue().productIds(q("s1"), LocalDb::Ingredients::Exclude);
    EXPECT_EQ(db->catalogue().catalogueReads(), reads + 1);
}

} // namespace
