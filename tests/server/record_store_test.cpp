#include "server/record_store.h"

#include "base/clock.h"
#include "base/sqlite.h"
#include "server/api_error.h"
#include "server/collections.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using base::Json;
using server::ApiError;
using server::RecordStore;

class RecordStoreTest : public testsupport::TempDirTest
{
protected:
    const server::CollectionSpec &orders = *server::findCollection("orders");
    base::ManualClock clock{1735689600000};

    std::unique_ptr<RecordStore> open() { return std::make_unique<RecordStore>(path("s.db"), clock); }

    static std::vector<std::string> ids(const server::ListPage &page, const char *field = "order_uid")
    {
        std::vector<std::string> out;
        for (const auto &r : page.items)
            out.push_back(r.value(field, std::string()));
        return out;
    }

    server::ListQuery query(const std::string &shop, const std::string &filter = {}, const std::string &sort = {})
    {
        server::ListQuery q;
        q.collection = &orders;
        q.shop = shop;
        q.filter = server::Filter::parse(filter);
        q.sort = server::SortOrder::parse(sort);
        return q;
    }
};

TEST_F(RecordStoreTest, UniqueKeyIsUniqueWithinAShopOnly)
{
    auto store = open();
    store->create(orders, "A", Json{{"order_uid", "INV-1"}});
    try {
        store->create(orders, "A", Json{{"order_uid", "INV-1"}});
        FAIL() << "duplicate accepted";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.data()["order_uid"]["code"], "validation_not_unique");
    }
    // Another shop's sale made in the same millisecond has the same id and must be stored.
    EXPECT_NO_THROW(store->create(orders, "B", Json{{"order_uid", "INV-1"}}));
    // Records without the key do not collide with each other.
    store->create(orders, "A", Json{{"note", "x"}});
    store->create(orders, "A", Json{{"note", "y"}});
    EXPECT_EQ(store->list(query("A")).totalItems, 3);
}

TEST_F(RecordStoreTest, ChangingTheUniqueKeyToATakenOneIsRefused)
{
    auto store = open();
    store->create(orders, "A", Json{{"order_uid", "INV-1"}});
    const Json second = store->create(orders, "A", Json{{"order_uid", "INV-2"}});
    EXPECT_THROW(store->update(orders, "A", second["id"], Json{{"order_uid", "INV-1"}}), ApiError);
    const Json kept = store->update(orders, "A", second["id"], Json{{"order_uid", "INV-2"}, {"n", 1}});
    EXPECT_EQ(kept["n"], 1);
}

TEST_F(RecordStoreTest, UpdatedGrowsStrictlyEvenWithinOneMillisecondAndAcrossRestarts)
{
    std::string last;
    {
        auto store = open();
        for (int i = 0; i < 20; ++i) {
            const Json r = store->create(orders, "A", Json{{"order_uid", "INV-" + std::to_string(i)}});
            EXPECT_GT(r["updated"].get<std::string>(), last);
            last = r["updated"].get<std::string>();
        }
    }
    clock.setNowMs(1735689600000 - 3600000); // the machine's clock went back an hour
    auto store = open();
    const Json r = store->create(orders, "A", Json{{"order_uid", "later"}});
    EXPECT_GT(r["updated"].get<std::string>(), last);
}

TEST_F(RecordStoreTest, CursorPagesVisitEveryRecordOnce)
{
    auto store = open();
    for (int i = 0; i < 25; ++i) {
        store->create(orders, "A", Json{{"order_uid", "a" + std::to_string(i)}});
        store->create(orders, "B", Json{{"order_uid", "b" + std::to_string(i)}});
        if (i % 3 == 0)
            clock.advance(1);
    }
    std::vector<std::string> seen;
    std::string u, id;
    for (int guard = 0; guard < 20; ++guard) {
        auto q = query("A",
                       u.empty() ? "shop=\"A\""
                                 : "shop=\"A\" && (updated>\"" + u + "\" || (updated=\"" + u + "\" && id>\"" + id + "\"))",
                       "updated,id");
        q.perPage = 7;
        q.skipTotal = true;
        const auto page = store->list(q);
        EXPECT_EQ(page.totalItems, -1);
        for (const auto &r : page.items)
            seen.push_back(r["order_uid"]);
        if (page.items.size() < 7)
            break;
        u = page.items.back()["updated"];
        id = page.items.back()["id"];
    }
    ASSERT_EQ(seen.size(), 25u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(seen[size_t(i)], "a" + std::to_string(i));
}

TEST_F(RecordStoreTest, ListSortsPagesAndCountsInsideTheShop)
{
    auto store = open();
    for (int n : {3, 1, 2, 5, 4})
        store->create(orders, "A", Json{{"order_uid", "o" + std::to_string(n)}, {"at", n}});
    store->create(orders, "B", Json{{"order_uid", "x"}, {"at", 9}});

    auto q = query("A", "at >= 2", "-at");
    q.perPage = 2;
    auto page = store->list(q);
    EXPECT_EQ(ids(page), (std::vector<std::string>{"o5", "o4"}));
    EXPECT_EQ(page.totalItems, 4);
    q.page = 2;
    EXPECT_EQ(ids(store->list(q)), (std::vector<std::string>{"o3", "o2"}));
    q.page = 3;
    EXPECT_TRUE(store->list(q).items.empty());
    // The shop bounds the query whatever the filter says.
    EXPECT_EQ(store->list(query("A", "shop = \"B\" || shop != \"B\"")).totalItems, 5);
    EXPECT_EQ(store->list(query("A", "shop = \"B\"")).totalItems, 0);
}

TEST_F(RecordStoreTest, ReadsAndWritesStayInTheirShop)
{
    auto store = open();
    const Json r = store->create(orders, "A", Json{{"order_uid", "INV-1"}, {"shop", "forged"}, {"id", "x"}});
    EXPECT_EQ(r["shop"], "A"); // the store writes the shop it is given
    EXPECT_EQ(r["id"].get<std::string>().size(), 15u);
    const std::string id = r["id"];
    EXPECT_FALSE(store->get(orders, "B", id));
    EXPECT_THROW(store->update(orders, "B", id, Json{{"n", 1}}), ApiError);
    EXPECT_THROW(store->remove(orders, "B", id), ApiError);
    EXPECT_THROW(store->update(orders, "A", id, Json{{"shop", "B"}}), ApiError);
    EXPECT_TRUE(store->get(orders, "A", id));
}

TEST_F(RecordStoreTest, ListenerHearsCommitsInOrder)
{
    auto store = open();
    std::vector<std::string> heard;
    store->setListener([&](const server::ChangeEvent &e) { heard.push_back(e.action + ":" + e.shop); });
    const Json r = store->create(orders, "A", Json{{"order_uid", "1"}});
    store->update(orders, "A", r["id"], Json{{"n", 2}});
    EXPECT_THROW(store->create(orders, "A", Json{{"order_uid", "1"}}), ApiError); // refused: not heard
    store->remove(orders, "A", r["id"]);
    EXPECT_EQ(heard, (std::vector<std::string>{"create:A", "update:A", "delete:A"}));
}

TEST_F(RecordStoreTest, BatchSkipsEntriesAlreadyStored)
{
    auto store = open();
    const auto &audit = server::auditCollection();
    auto batch = [](std::initializer_list<const char *> ids) {
        std::vector<std::pair<std::string, Json>> out;
        for (const char *id : ids)
            out.emplace_back(id, Json{{"id", id}, {"kind", "product"}});
        return out;
    };
    EXPECT_EQ(store->createBatch(audit, "A", batch({"aaaaaaaaaaaaaa1", "aaaaaaaaaaaaaa2"})), 2);
    EXPECT_EQ(store->createBatch(audit, "A", batch({"aaaaaaaaaaaaaa1", "aaaaaaaaaaaaaa2", "aaaaaaaaaaaaaa3"})), 1);
    // Another shop's entry with a colliding id is kept, under an id of its own.
    EXPECT_EQ(store->createBatch(audit, "B", batch({"aaaaaaaaaaaaaa1"})), 1);
    EXPECT_TRUE(store->get(audit, "A", "aaaaaaaaaaaaaa1"));
    EXPECT_FALSE(store->get(audit, "B", "aaaaaaaaaaaaaa1"));
}

} // namespace

// Lookups by the unique field or the shop read the index, and filters on the row's columns
// judge rows before decoding them; every list must still return exactly what judging each
// record of the shop by the filter returns.
TEST_F(RecordStoreTest, IndexedListsReturnWhatAScanReturns)
{
    auto store = open();
    store->create(orders, "A", Json{{"order_uid", "INV-1"}, {"note", "x"}});
    store->create(orders, "A", Json{{"order_uid", "INV-2"}, {"note", "y"}});
    store->create(orders, "A", Json{{"order_uid", 123}});
    store->create(orders, "A", Json{{"order_uid", "123.0"}});
    store->create(orders, "A", Json{{"order_uid", true}});
    store->create(orders, "A", Json{{"note", "no key"}});
    const Json renamed = store->create(orders, "A", Json{{"order_uid", "OLD"}});
    store->update(orders, "A", renamed["id"].get<std::string>(), Json{{"order_uid", "NEW"}});
    store->create(orders, "B", Json{{"order_uid", "INV-1"}});
    const std::string secondId = store->list(query("A", "order_uid=\"INV-2\"")).items.at(0)["id"];

    struct Case
    {
        const char *filter;
        const char *sort;
        int page, perPage;
    };
    const std::string afterSecond = "id>\"" + secondId + "\" || id<\"" + secondId + "\"";
    const Case cases[] = {
            {"order_uid=\"INV-1\"", "", 1, 1},
            {"\"INV-2\"=order_uid && note=\"y\"", "", 1, 30},
            {"order_uid=\"INV-2\" && note=\"x\"", "", 1, 30},
            {"order_uid=\"123\"", "", 1, 30}, // the number and the text "123.0"
            {"order_uid=\"true\"", "", 1, 30},
            {"order_uid=\"\"", "", 1, 30}, // records without the key
            {"order_uid=\"OLD\"", "", 1, 30},
            {"order_uid=\"NEW\" || note=\"x\"", "", 1, 30},
            {"shop=\"A\" && order_uid=\"INV-1\"", "", 1, 30},
            {"shop=\"B\"", "", 1, 30},
            {"shop=\"B\" || note=\"x\"", "", 1, 30},
            {"shop=\"A\"", "-created", 2, 3},
            {afterSecond.c_str(), "-id", 1, 4},
            {"updated>\"2000\" && collectionName=\"orders\"", "", 2, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.filter);
        server::ListQuery q = query("A", k.filter, k.sort);
        q.page = k.page;
        q.perPage = k.perPage;
        const server::ListPage page = store->list(q);

        // The plain scan: every record of the shop, judged and ordered here.
        server::ListQuery all = query("A", "", *k.sort ? k.sort : "updated,id");
        all.perPage = 1000;
        std::vector<Json> expected;
        for (const Json &r : store->list(all).items)
            if (q.filter.matches(r))
                expected.push_back(r);
        const size_t from = size_t((k.page - 1) * k.perPage);
        std::vector<Json> expectedPage;
        for (size_t i = from; i < expected.size() && i < from + size_t(k.perPage); ++i)
            expectedPage.push_back(expected[i]);
        EXPECT_EQ(page.items, expectedPage);
        EXPECT_EQ(page.totalItems, qint64(expected.size()));
    }
}

// A shop's documents are read one set at a time (its products, its members) through the set's
// own column and index. Every such list, count and batch match must still return exactly what
// judging each record of the shop by the filter returns, whatever kind of value the set's
// field holds, and must not read the records of the other sets.
TEST_F(RecordStoreTest, ListsOfOneSetReturnWhatAScanReturnsAndReadThatSetAlone)
{
    auto store = open();
    const server::CollectionSpec &docs = *server::findCollection("docs");
    auto doc = [&](const std::string &shop, const std::string &uid, Json col, bool deleted = false) {
        Json fields{{"doc_uid", uid}, {"payload", "{}"}, {"deleted", deleted}};
        if (!col.is_null())
            fields["col"] = std::move(col);
        return store->create(docs, shop, std::move(fields))["id"].get<std::string>();
    };
    for (int i = 0; i < 5; ++i)
        doc("A", "A/products/p" + std::to_string(i), "products", i == 3);
    doc("A", "A/members/m1", "members");
    doc("A", "A/n/5", 5);
    doc("A", "A/n/5t", "5");
    doc("A", "A/n/true", true);
    doc("A", "A/n/none", nullptr);
    doc("A", "A/n/empty", "");
    doc("A", "A/n/map", Json{{"col", "products"}});
    const std::string moved = doc("A", "A/n/moved", "members");
    store->update(docs, "A", moved, Json{{"col", "products"}});
    const std::string dropped = doc("A", "A/n/dropped", "products");
    store->update(docs, "A", dropped, Json{{"col", 7}});
    doc("B", "B/products/p1", "products");
    // A large record of another set: a list that read it would hold its text.
    store->create(docs, "A", Json{{"doc_uid", "A/pictures/big"}, {"col", "pictures"},
                                  {"payload", Json{{"data", std::string(128 * 1024, 'x')}}.dump()}});

    struct Case
    {
        const char *filter;
        const char *sort;
        int page, perPage;
    };
    const Case cases[] = {
            {"shop=\"A\" && col=\"products\"", "", 1, 1}, // the first pull's count
            {"col=\"products\"", "", 1, 30},
            {"col=\"products\"", "", 2, 2},
            {"col=\"products\" && deleted!=true", "", 1, 30},
            {"col=\"products\" && col!=\"products\"", "", 1, 30},
            {"col=\"products\" && col~\"prod\"", "-doc_uid", 1, 3},
            {"\"members\"=col", "-created", 1, 30},
            {"col=\"5\"", "", 1, 30}, // the number and the text
            {"col=\"true\"", "", 1, 30},
            {"col=\"\"", "", 1, 30}, // no set named
            {"col=\"products\" || col=\"members\"", "", 1, 30},
            {"col=\"products\" && doc_uid=\"A/n/moved\"", "", 1, 30},
            {"col=\"products\" && shop=\"B\"", "", 1, 30},
            {"col=\"gone\"", "", 1, 30},
    };
    server::ListQuery all;
    all.collection = &docs;
    all.shop = "A";
    all.perPage = 1000;
    const std::vector<Json> stored = store->list(all).items;
    ASSERT_EQ(stored.size(), 15u);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.filter);
        server::ListQuery q = all;
        q.filter = server::Filter::parse(k.filter);
        q.sort = server::SortOrder::parse(k.sort);
        q.page = k.page;
        q.perPage = k.perPage;
        const server::ListPage page = store->list(q);

        server::ListQuery scan = all;
        scan.sort = server::SortOrder::parse(*k.sort ? k.sort : "updated,id");
        std::vector<Json> expected;
        for (const Json &r : store->list(scan).items)
            if (q.filter.matches(r))
                expected.push_back(r);
        const size_t from = size_t((k.page - 1) * k.perPage);
        std::vector<Json> expectedPage;
        for (size_t i = from; i < expected.size() && i < from + size_t(k.perPage); ++i)
            expectedPage.push_back(expected[i]);
        EXPECT_EQ(page.items, expectedPage);
        EXPECT_EQ(page.totalItems, qint64(expected.size()));
        if (std::string_view(k.filter).find("products") != std::string_view::npos && !std::strstr(k.filter, "||"))
            EXPECT_LT(page.peakHeldBytes, 64 * 1024) << "another set's record was read";

        store->transact("A", {}, [&](RecordStore::Batch &batch) {
            std::vector<Json> byCreated;
            for (const Json &r : batch.all(docs))
                if (q.filter.matches(r))
                    byCreated.push_back(r);
            EXPECT_EQ(batch.matching(docs, q.filter), byCreated);
            return Json();
        });
    }
}

namespace {

// A record of about 790 KB whose sixteen fields sort it: each field a text far longer than a
// sort key's cap that differs from the other records' only at its end, so no short prefix
// decides the order.
Json bulkyRecord(int i)
{
    Json r = Json::object();
    r["order_uid"] = "INV-" + std::to_string(i);
    for (int k = 0; k < 16; ++k)
        r["k" + std::to_string(k)] = std::string(48 * 1024, char('a' + k)) + std::to_string(1000 - i);
    return r;
}

TEST_F(RecordStoreTest, ASortedListOfLargeRecordsHoldsKeysNotRecords)
{
    auto store = open();
    for (int i = 0; i < 40; ++i)
        store->create(orders, "A", bulkyRecord(i));
    std::string sort;
    for (int k = 0; k < 16; ++k)
        sort += (k ? ",k" : "k") + std::to_string(k);
    server::ListQuery q = query("A", {}, sort);
    q.perPage = 2;
    const server::ListPage page = store->list(q);
    EXPECT_EQ(page.totalItems, 40);
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0]["k15"].get_ref<const std::string &>().size(), 48u * 1024 + 4);
    // One row read at a time plus 40 records' 16 capped keys: under 2.5 MB, where holding the
    // records (or a copy of every key) costs 30 MB and more.
    EXPECT_LT(page.peakHeldBytes, 2560LL * 1024);
    EXPECT_GT(page.peakHeldBytes, 700LL * 1024); // the row in hand is counted
    // Texts alike in their first bytes keep the order of the scan: the first two stored.
    EXPECT_EQ(ids(page), (std::vector<std::string>{"INV-0", "INV-1"}));
    // A field named again changes nothing.
    server::ListQuery twice = query("A", {}, "k0,k0,-k0,k1");
    EXPECT_EQ(twice.sort.keys().size(), 2u);
}

TEST_F(RecordStoreTest, TheFirstPageOfACursorListIsBoundedBySize)
{
    auto store = open();
    const std::string big(3500 * 1024, 'x');
    for (int i = 0; i < 10; ++i)
        store->create(orders, "A", Json{{"order_uid", "INV-" + std::to_string(i)}, {"picture", big}});
    server::ListQuery q = query("A", {}, "updated,id");
    q.perPage = 500;
    q.skipTotal = true;
    const server::ListPage page = store->list(q);
    EXPECT_EQ(page.items.size(), size_t(RecordStore::kPageBytes / qint64(big.size() + 40)));
    // One record larger than the bound still comes alone.
    server::ListQuery one = query("A", "order_uid = \"INV-9\"", "updated,id");
    EXPECT_EQ(store->list(one).items.size(), 1u);
    // Pages by number are not cut: no record falls between two of them.
    q.page = 2;
    q.perPage = 5;
    EXPECT_EQ(store->list(q).items.size(), 5u);
}

TEST_F(RecordStoreTest, AShopCannotStoreMoreThanItsQuota)
{
    {
        auto store = open();
        store->setShopQuota(10 * 1024);
        const Json fields{{"note", std::string(3000, 'n')}};
        std::vector<std::string> kept;
        for (int i = 0; i < 3; ++i)
            kept.push_back(store->create(orders, "A", fields)["id"]);
        try {
            store->create(orders, "A", fields);
            FAIL() << "over the quota";
        } catch (const ApiError &e) {
            EXPECT_EQ(e.status(), 507);
        }
        // Growing a record counts as well; another shop has its own quota.
        EXPECT_THROW(store->update(orders, "A", kept[0], Json{{"more", std::string(4000, 'm')}}), ApiError);
        EXPECT_NO_THROW(store->create(orders, "B", fields));
        // A removal makes room again.
        store->remove(orders, "A", kept[1]);
        EXPECT_NO_THROW(store->create(orders, "A", fields));
    }
    // The figure is read back from the file after a restart.
    auto store = open();
    store->setShopQuota(10 * 1024);
    EXPECT_GT(store->shopBytes("A"), 9000);
    EXPECT_THROW(store->create(orders, "A", Json{{"note", std::string(3000, 'n')}}), ApiError);
}

TEST_F(RecordStoreTest, ARecordCannotOutgrowOneRequestThroughUpdates)
{
    auto store = open();
    const std::string id = store->create(orders, "A", Json{{"a", std::string(3 * 1024 * 1024, 'a')}})["id"];
    try {
        store->update(orders, "A", id, Json{{"b", std::string(2 * 1024 * 1024, 'b')}});
        FAIL() << "a record past the body limit";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status(), 413);
    }
    Json many = Json::array();
    for (int i = 0; i < 200000; ++i)
        many.push_back(i);
    store->update(orders, "A", id, Json{{"a", "small"}, {"m1", many}});
    EXPECT_THROW(store->update(orders, "A", id, Json{{"m2", many}}), ApiError);
}

// A file from before the store marked unreadable documents: its table has no such column,
// and its documents were never checked. Opening it finds them; the sorted and the batch's
// lists leave them out as the cursor list does.
TEST_F(RecordStoreTest, AFileFromBeforeHasItsUnreadableDocumentsFoundOnOpen)
{
    {
        base::Database old(path("s.db"));
        old.exec("CREATE TABLE records (collection TEXT NOT NULL, id TEXT NOT NULL, shop TEXT NOT NULL, ukey TEXT, "
                 "created TEXT NOT NULL, updated TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (collection, id)) "
                 "WITHOUT ROWID");
        old.exec("INSERT INTO records VALUES "
                 "('docs', 'aaaaaaaaaaaaaa1', 'A', 'A/n/1', '2025-01-01 00:00:00.001Z', '2025-01-01 00:00:00.001Z', "
                 "'{\"shop\":\"A\",\"doc_uid\":\"A/n/1\",\"payload\":\"{\\\"x\\\":1}\"}'), "
                 "('docs', 'aaaaaaaaaaaaaa2', 'A', 'A/n/2', '2025-01-01 00:00:00.002Z', '2025-01-01 00:00:00.002Z', "
                 "'{\"shop\":\"A\",\"doc_uid\":\"A/n/2\",\"payload\":\"not json\"}'), "
                 "('docs', 'aaaaaaaaaaaaaa3', 'A', 'A/n/3', '2025-01-01 00:00:00.003Z', '2025-01-01 00:00:00.003Z', "
                 "'{\"shop\":\"A\",\"doc_uid\":\"A/n/3\",\"payload\":7}')");
    }
    auto store = open();
    const server::CollectionSpec &docs = *server::findCollection("docs");
    qint64 total = 0;
    const auto named = store->unreadableRecords(10, &total);
    EXPECT_EQ(total, 2);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].id, "aaaaaaaaaaaaaa2");
    EXPECT_EQ(named[1].shop, "A");
    server::ListQuery q;
    q.collection = &docs;
    q.shop = "A";
    q.sort = server::SortOrder::parse("-doc_uid");
    EXPECT_EQ(ids(store->list(q), "doc_uid"), (std::vector<std::string>{"A/n/1"}));
    EXPECT_EQ(store->list(q).totalItems, 1);
    EXPECT_FALSE(store->served(docs, "A", "aaaaaaaaaaaaaa3"));
    EXPECT_TRUE(store->get(docs, "A", "aaaaaaaaaaaaaa3")); // the write paths still find it
    store->transact("A", {}, [&](RecordStore::Batch &batch) {
        EXPECT_EQ(batch.count(docs), 1);
        EXPECT_EQ(batch.all(docs).size(), 1u);
        return Json();
    });
}

// Files from before rows kept their document's set: both older shapes of the table. Opening
// one keeps every record as it was and finds each document in its set; a second open leaves
// it so.
TEST_F(RecordStoreTest, AFileFromBeforeHasItsDocumentsSetsFilledOnOpen)
{
    struct Shape
    {
        const char *name;
        const char *table;
        int version;
    };
    const Shape shapes[] = {
            {"before unreadable marks",
             "CREATE TABLE records (collection TEXT NOT NULL, id TEXT NOT NULL, shop TEXT NOT NULL, ukey TEXT, "
             "created TEXT NOT NULL, updated TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (collection, id)) "
             "WITHOUT ROWID",
             0},
            {"with unreadable marks",
             "CREATE TABLE records (collection TEXT NOT NULL, id TEXT NOT NULL, shop TEXT NOT NULL, ukey TEXT, "
             "created TEXT NOT NULL, updated TEXT NOT NULL, data TEXT NOT NULL, "
             "unreadable INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (collection, id)) WITHOUT ROWID",
             1},
    };
    const server::CollectionSpec &docs = *server::findCollection("docs");
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (const char *end : {"", "-wal", "-shm"})
            QFile::remove(path("s.db") + QLatin1String(end));
        {
            base::Database old(path("s.db"));
            old.exec(shape.table);
            old.exec("CREATE INDEX records_by_updated ON records (collection, shop, updated, id)");
            old.exec("INSERT INTO records (collection, id, shop, ukey, created, updated, data) VALUES "
                     "('docs', 'aaaaaaaaaaaaaa1', 'A', 'A/products/1', '2025-01-01 00:00:00.001Z', "
                     "'2025-01-01 00:00:00.001Z', '{\"shop\":\"A\",\"col\":\"products\",\"payload\":\"{}\"}'), "
                     "('docs', 'aaaaaaaaaaaaaa2', 'A', 'A/members/1', '2025-01-01 00:00:00.002Z', "
                     "'2025-01-01 00:00:00.002Z', '{\"shop\":\"A\",\"col\":\"members\",\"payload\":\"{}\"}'), "
                     "('docs', 'aaaaaaaaaaaaaa3', 'A', 'A/x/1', '2025-01-01 00:00:00.003Z', "
                     "'2025-01-01 00:00:00.003Z', '{\"shop\":\"A\",\"col\":7,\"payload\":\"{}\"}'), "
                     "('docs', 'aaaaaaaaaaaaaa4', 'A', 'A/products/2', '2025-01-01 00:00:00.004Z', "
                     "'2025-01-01 00:00:00.004Z', '{\"shop\":\"A\",\"col\":\"products\",\"payload\":\"{}\"}'), "
                     "('docs', 'aaaaaaaaaaaaaa5', 'A', 'A/products/3', '2025-01-01 00:00:00.005Z', "
                     "'2025-01-01 00:00:00.005Z', 'not json'), "
                     "('docs', 'aaaaaaaaaaaaaa6', 'B', 'B/products/1', '2025-01-01 00:00:00.006Z', "
                     "'2025-01-01 00:00:00.006Z', '{\"shop\":\"B\",\"col\":\"products\",\"payload\":\"{}\"}'), "
                     "('orders', 'aaaaaaaaaaaaaa7', 'A', 'INV-1', '2025-01-01 00:00:00.007Z', "
                     "'2025-01-01 00:00:00.007Z', '{\"shop\":\"A\",\"col\":\"products\"}')");
            if (shape.version) // that file found its unreadable documents already
                old.exec("UPDATE records SET unreadable = 1 WHERE data = 'not json'; PRAGMA user_version = 1");
        }
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            auto store = open();
            EXPECT_EQ(store->countShopRecords("A"), 5 + opening);
            EXPECT_EQ(store->countRecords(docs, "B"), 1);
            server::ListQuery q;
            q.collection = &docs;
            q.shop = "A";
            q.filter = server::Filter::parse("shop=\"A\" && col=\"products\"");
            q.perPage = 1;
            const server::ListPage page = store->list(q);
            EXPECT_EQ(page.totalItems, 2);
            EXPECT_EQ(ids(page, "id"), (std::vector<std::string>{"aaaaaaaaaaaaaa1"}));
            q.filter = server::Filter::parse("col=\"members\"");
            EXPECT_EQ(ids(store->list(q), "id"), (std::vector<std::string>{"aaaaaaaaaaaaaa2"}));
            q.filter = server::Filter::parse("col=\"7\"");
            EXPECT_EQ(ids(store->list(q), "id"), (std::vector<std::string>{"aaaaaaaaaaaaaa3"}));
            EXPECT_EQ(store->get(docs, "A", "aaaaaaaaaaaaaa2").value_or(Json())["col"], "members");
            store->transact("A", {}, [&](RecordStore::Batch &batch) {
                EXPECT_EQ(batch.matching(docs, server::Filter::parse("col=\"products\"")).size(), 2u);
                return Json();
            });
            // A set keeps being followed by the writes after the opening.
            if (opening == 1)
                store->create(docs, "A", Json{{"doc_uid", "A/members/2"}, {"col", "members"}, {"payload", "{}"}});
            q.filter = server::Filter::parse("col=\"members\"");
            q.perPage = 30;
            EXPECT_EQ(store->list(q).totalItems, 2);
        }
    }
}

// Writes that queue while the write lock is held commit together; each caller still gets its
// own outcome, a refused write takes nothing of its group with it, and the listener hears
// exactly the stored ones.
TEST_F(RecordStoreTest, WritesSharingACommitKeepTheirOwnOutcomes)
{
    auto store = open();
    const std::string taken = store->create(orders, "A", Json{{"order_uid", "INV-TAKEN"}})["id"];
    const Json edited = store->create(orders, "A", Json{{"order_uid", "INV-EDIT"}});
    std::mutex heardLock;
    std::vector<std::string> heard;
    store->setListener([&](const server::ChangeEvent &e) {
        std::lock_guard guard(heardLock);
        heard.push_back(e.action + ":" + e.record.value("order_uid", std::string()));
    });

    // Holds the write lock until every writer below is waiting.
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool holding = false;
    bool released = false;
    std::thread holder([&] {
        store->transact("A", {}, [&](RecordStore::Batch &) {
            std::unique_lock guard(gateLock);
            holding = true;
            gateOpened.notify_all();
            gateOpened.wait(guard, [&] { return released; });
            return Json::object();
        });
    });
    {
        // The writers start only once the lock is held: one that came first would commit alone.
        std::unique_lock guard(gateLock);
        gateOpened.wait(guard, [&] { return holding; });
    }

    struct Write
    {
        std::string uid;
        int status = 0; // 200 stored, else the refusal's status
    };
    std::vector<Write> writes = {{"INV-1"}, {"INV-TAKEN"}, {"INV-2"}, {"INV-3"}, {"INV-TAKEN"}, {"INV-4"}};
    std::vector<std::thread> writers;
    for (Write &w : writes)
        writers.emplace_back([&store, &w, this] {
            try {
                store->create(orders, "A", Json{{"order_uid", w.uid}});
                w.status = 200;
            } catch (const ApiError &e) {
                w.status = e.status();
            }
        });
    int staleStatus = 0;
    writers.emplace_back([&] {
        try {
            store->update(orders, "A", edited["id"], Json{{"n", 1}}, std::string("not the stamp"));
            staleStatus = 200;
        } catch (const ApiError &e) {
            staleStatus = e.status();
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(80);
    while (store->unansweredWrites() < int(writers.size()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(store->unansweredWrites(), int(writers.size()));
    {
        std::lock_guard guard(gateLock);
        released = true;
    }
    gateOpened.notify_all();
    holder.join();
    for (std::thread &t : writers)
        t.join();

    std::vector<std::string> stored;
    for (const Write &w : writes) {
        EXPECT_EQ(w.status, w.uid == "INV-TAKEN" ? 400 : 200) << w.uid;
        if (w.status == 200)
            stored.push_back("create:" + w.uid);
    }
    EXPECT_EQ(staleStatus, 412);
    EXPECT_EQ(store->unansweredWrites(), 0);
    std::sort(heard.begin(), heard.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(heard, stored);
    EXPECT_EQ(store->list(query("A")).totalItems, 6);
    EXPECT_FALSE(store->get(orders, "A", edited["id"])->contains("n"));
    EXPECT_TRUE(store->get(orders, "A", taken));

    // What was answered stored is on disk for the next start.
    store.reset();
    EXPECT_EQ(open()->list(query("A")).totalItems, 6);
}

// The store turns SQLite's own checkpoint after a commit off and checkpoints on a thread of
// its own: the file itself must still receive what the WAL holds, or the WAL only grows.
TEST_F(RecordStoreTest, WritesReachTheFileWhileTheyGoOn)
{
    auto store = open();
    const qint64 before = QFileInfo(path("s.db")).size();
    const std::string filler(8000, 'x');
    // About 3 pages each: the WAL passes the checkpoint's mark of 1,000 pages.
    constexpr int kWrites = 600;
    for (int i = 0; i < kWrites; ++i)
        store->create(orders, "A", Json{{"order_uid", "INV-" + std::to_string(i)}, {"note", filler}});
    const qint64 written = qint64(kWrites) * qint64(filler.size());
    const auto grown = [&] { return QFileInfo(path("s.db")).size() - before; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return grown() >= written / 2; }, 120000));
    EXPECT_GE(grown(), written / 2);
    EXPECT_EQ(store->list(query("A")).totalItems, kWrites);
}

} // namespace
