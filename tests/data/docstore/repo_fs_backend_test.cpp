/*
 * Drives the repository-backed document backend through the document facade and checks what
 * reaches the shop's tables and the outbox. The fixture chains the facade to a counting wrapper,
 * the wrapper to the repository backend, and that to the device's repositories, so a write made by
 * path can be checked by reading it back, by asking the repositories directly, or by looking at
 * the queued jobs. Tests that inspect jobs after seeding empty the outbox table between the two.
 * The query tests compare both the ids a query returns and how many rows the store handed over to
 * produce them. The range test at the end runs the same queries on an in-memory backend and takes
 * its answers as the measure.
 */
#include "data/docstore/repo_fs_backend.h"
#include "support/money_values.h"

#include "core/docstore/field_value.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/catalogue/product.h"
#include "core/docstore/backend/memory_fs_backend.h"
#include "core/stock/stock_ledger_view.h"

#include <QObject>

#include "data/repo_fixture.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/outbox_store.h"

namespace {

using base::Json;
using repotest::RepoTest;

// Passes every call to the repository backend and keeps how many documents each list
// returned, which is how many rows the store read.
class ListCounter : public core::FsBackend
{
public:
    explicit ListCounter(std::shared_ptr<core::FsBackend> inner)
        : _inner(std::move(inner))
    { }

    std::optional<core::FsDoc> get(const QStringList &p) override { return _inner->get(p); }
    void set(const QStringList &p, const Json &d, core::FsSetMode m) override
    {
        _inner->set(p, d, m);
    }
    void update(const QStringList &p, const Json &d) override { _inner->update(p, d); }
    void remove(const QStringList &p) override { _inner->remove(p); }
    std::vector<core::FsDoc> list(const QStringList &p, const std::vector<core::FsFilter> &f,
            const std::optional<core::FsPlan> &plan) override
    {
        // The size is taken before the facade filters or cuts the list, so it can exceed what a
        // query returns: a limit of 3 on a field the store cannot filter counts 25 here.
        std::vector<core::FsDoc> out = _inner->list(p, f, plan);
        lastRows = int(out.size());
        return out;
    }
    QString newId(const QStringList &p, const std::optional<Json> &d) override
    {
        return _inner->newId(p, d);
    }
    std::unique_ptr<core::FsChangeFeed> changes(const QStringList &p) override
    {
        return _inner->changes(p);
    }
    void commit(const std::vector<core::FsWrite> &w) override { _inner->commit(w); }

    // Holds the count of the latest list call and is not reset between queries. An expected 0 that
    // follows a case with 1 row therefore also shows that the store was asked again.
    int lastRows = -1;

private:
    std::shared_ptr<core::FsBackend> _inner;
};

// Puts the backend under test behind the facade. Helpers that take a path go through the facade,
// while shopA and store() bypass it, so a test can write on one side and check on the other.
class RepoFsBackendTest : public RepoTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the next lines dereference device, which this class
        // does not create itself.
        RepoTest::SetUp();
        // finance is what lets this backend handle product documents; one built from the device
        // alone throws on them, as a later test shows.
        counter = std::make_shared<ListCounter>(std::make_shared<data::RepoFsBackend>(*device, finance));
        firestore.useBackend(counter);
        // A plain pointer into the device's repository for shop A. It owns nothing and must not be
        // used once device is gone.
        shopA = &device->forShop(QStringLiteral("A"));
    }

    core::DocumentReference ref(const char *path) const
    {
        return core::DocumentReference(firestore.context(), core::splitFsPath(QString::fromUtf8(path)));
    }
    core::CollectionReference col(const char *path) const
    {
        return firestore.collection(QString::fromUtf8(path));
    }
    // An absent document becomes nullopt, so EXPECT_FALSE(read(path)) states that nothing is
    // there. Tests that dereference the result directly rely on the document having been written
    // earlier.
    std::optional<Json> read(const char *path) const
    {
        const core::DocumentSnapshot s = testsupport::run(ref(path).get());
        return s.exists() ? std::optional<Json>(s.data()) : std::nullopt;
    }
    static QStringList ids(const core::QuerySnapshot &snap)
    {
        QStringList out;
        for (const auto &d : snap.docs())
            out << d.id();
        return out;
    }
    // The payload of the first job of `op`; null when there is none.
    Json payloadOf(const char *op)
    {
        for (const auto &e : entries())
            if (e.op == QLatin1String(op))
                return e.payload;
        return Json();
    }

    // Members are destroyed in reverse order, so finance outlives firestore and counter, which
    // both hold the backend it was passed to.
    core::ShopFinance finance; // kip unless a test sets baht
    core::FirebaseFirestore firestore;
    std::shared_ptr<ListCounter> counter;
    data::PosRepository *shopA = nullptr;
};

TEST_F(RepoFsBackendTest, MergedMemberWriteQueuesMergeKeysAndTheIncrementItself)
{
    shopA->documents().setDoc(QStringLiteral("members"), QStringLiteral("M1"),
            Json{{"name", "Noy"}, {"phone", "020"}, {"points", 10}});
    // Drops whatever the seeding queued, so the two jobs counted below come from the merged write
    // alone.
    exec("DELETE FROM outbox");

    testsupport::run(ref("shops/A/members/M1")
                             .set(Json{{"name", "Noy K"}, {"points", core::FieldValue::increment(5)}},
                                     core::SetOptions::merged()));

    // Read from the store, not through the facade: phone survives because a merge touches just the
    // keys it is given, and points is 10 + 5 = 15.
    const Json stored = *store().documents().doc(QStringLiteral("A"), QStringLiteral("members"),
            QStringLiteral("M1"));
    EXPECT_EQ(stored["name"], "Noy K");
    EXPECT_EQ(stored["phone"], "020");
    EXPECT_EQ(stored["points"], 15);
    ASSERT_EQ(jobs().size(), 2);
    const Json put = payloadOf("doc_put");
    // points is missing from the merge keys, and the put carries its old value, 10, while the
    // separate job carries the 5. Had the put held 15, applying both jobs could count the 5 twice.
    EXPECT_EQ(put["mergeKeys"], Json::array({"name"}));
    EXPECT_EQ(put["data"]["points"], 10); // the increment travels on its own
    const Json inc = payloadOf("doc_inc");
    EXPECT_EQ(inc["col"], "members");
    EXPECT_EQ(inc["field"], "points");
    EXPECT_EQ(inc["delta"], 5);
}

TEST_F(RepoFsBackendTest, ShopDocumentIsItsConfiguration)
{
    EXPECT_FALSE(read("shops/A"));
    testsupport::run(ref("shops/A").set(Json{{"shopName", "Sabai"}, {"vatRate", 7}}));
    // An update changes the named fields and leaves the rest: vatRate goes from 7 to 7 + 3 = 10,
    // taxMode is added and shopName stays.
    testsupport::run(ref("shops/A").update(
            Json{{"vatRate", core::FieldValue::increment(3)}, {"taxMode", "vat"}}));

    const core::DocumentSnapshot snap = testsupport::run(ref("shops/A").get());
    ASSERT_TRUE(snap.exists());
    EXPECT_EQ(snap.id(), QStringLiteral("A")); // not "main"
    EXPECT_EQ(shopA->documents().shopConfig()["shopName"], "Sabai");
    EXPECT_EQ(shopA->documents().shopConfig()["vatRate"], 10);
    EXPECT_EQ(shopA->documents().shopConfig()["taxMode"], "vat");
    EXPECT_TRUE(device->documents().shopConfig().empty()); // another shop's configuration
}

TEST_F(RepoFsBackendTest, PathsOutsideAShopBelongToTheDevice)
{
    testsupport::run(ref("users/U").set(Json{{"role", "owner"}}));
    // A path that does not start at a shop is stored under the device's own shop id, in a
    // collection named "root:" plus the path's first segment.
    const std::optional<Json> user = store().documents().doc(
            data::PosRepository::deviceShopId(), QStringLiteral("root:users"), QStringLiteral("U"));
    ASSERT_TRUE(user);
    EXPECT_EQ((*user)["role"], "owner");
    EXPECT_EQ((*read("users/U"))["role"], "owner");

    device->documents().saveShopConfig(Json{{"shopName", "Device"}});
    shopA->documents().saveShopConfig(Json{{"shopName", "A"}});
    // Listing the shops does not gather the configuration of each shop in the store. A's is saved
    // as well, yet the result holds one document, the device's own.
    const core::QuerySnapshot shops = testsupport::run(col("shops").get());
    EXPECT_EQ(ids(shops), QStringList({QStringLiteral("__device__")}));
    EXPECT_EQ(shops.docs()[0].data()["shopName"], "Device");
}

TEST_F(RepoFsBackendTest, UpdateOfAMissingDocumentWritesNothing)
{
    shopA->documents().saveShopConfig(Json{{"shopName", "A"}}); // shops/A exists, shops/B does not
    exec("DELETE FROM outbox");
    // One path for each way a document is kept: a shop's configuration, a plain document, an
    // order, a product, a document outside a shop, and one nested below another document.
    for (const char *path : {"shops/B", "shops/A/members/M9", "shops/A/orders/X9",
                 "shops/A/products/P9", "users/U9", "shops/A/members/M1/ledger/L9"}) {
        SCOPED_TRACE(path);
        try {
            // An increment could be taken to start from 0 and so create the document. On an absent
            // document it has to fail instead.
            testsupport::run(ref(path).update(Json{{"n", core::FieldValue::increment(1)}}));
            // Reached when the update did not throw. It records a failure without leaving the
            // loop, so the remaining paths are still tried.
            ADD_FAILURE() << "no failure";
        } catch (const core::FirebaseException &e) {
            EXPECT_EQ(e.plugin(), QStringLiteral("local"));
            EXPECT_EQ(e.code(), QStringLiteral("not-found"));
            EXPECT_EQ(e.reason(), QStringLiteral("ບໍ່ພົບເອກະສານ ") + QString::fromUtf8(path));
        }
        EXPECT_FALSE(read(path));
    }
    // Checked once after the loop, so a job queued by one of the six failed updates would show up
    // here.
    EXPECT_TRUE(jobs().isEmpty());
}

TEST_F(RepoFsBackendTest, OrderSetGoesThroughTheSaleAndUpdateEditsIt)
{
    // The map is built without an id; the order takes X from the last segment of the path it is
    // set at.
    Json sale = orderMap(nullptr, {{"p1", 2, 40000, 15000, 1}}, 40000);
    sale["status"] = "pending";
    testsupport::run(ref("shops/A/orders/X").set(sale));
    EXPECT_EQ(jobs(), QStringList({QStringLiteral("order_create X")}));
    const qint64 soldAt = (*read("shops/A/orders/X"))["dateMs"].get<qint64>();

    // Moves the clock a minute past the sale. If a later write stamped the order afresh, dateMs
    // would no longer equal soldAt.
    clock.advance(60000);
    testsupport::run(ref("shops/A/orders/X").update(Json{{"status", "voided"}}));
    EXPECT_EQ(jobs(),
            QStringList({QStringLiteral("order_create X"), QStringLiteral("order_update X")}));

    // A replacing set of a held order is an update: what it leaves out keeps its value.
    testsupport::run(ref("shops/A/orders/X").set(Json{{"finalAmount", 35000}}));
    const Json order = *read("shops/A/orders/X");
    EXPECT_FALSE(order.contains("synced"));
    EXPECT_EQ(order["status"], "voided");
    EXPECT_EQ(order["finalAmount"], 35000);
    EXPECT_EQ(order["items"].size(), 1u);
    EXPECT_EQ(order["dateMs"], soldAt);
    // Counts the line rows in the table itself: the set that gave no items must neither delete the
    // sale's line nor insert it a second time.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_items WHERE order_id = ?", QStringLiteral("X")),
            QStringLiteral("1"));

    // A merged set resolves an increment against the stored amount as well: 35000 + 500 = 35500.
    testsupport::run(ref("shops/A/orders/X").set(
            Json{{"finalAmount", core::FieldValue::increment(500)}}, core::SetOptions::merged()));
    EXPECT_EQ((*read("shops/A/orders/X"))["finalAmount"], 35500);
}

TEST_F(RepoFsBackendTest, StockIncrementTravelsAsAStockChangeAfterTheProduct)
{
    core::Product p(QStringLiteral("P"), QStringLiteral("Pho"), testmoney::kip(30000), QStringLiteral("Food"), {});
    p.stock = 10;
    p.trackStock = true;
    testsupport::run(ref("shops/A/products/P").set(p.toJson()));
    exec("DELETE FROM outbox");

    // One update mixes an increment with a plain value and is split into two jobs, in this order:
    // the product with its new price, then the stock change.
    testsupport::run(ref("shops/A/products/P")
                             .update(Json{{"stock", core::FieldValue::increment(-2)},
                                     {"priceM", 32000.0}}));

    const std::vector<local_core::OutboxEntry> queued = entries();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].op, QStringLiteral("doc_put"));
    // The product job leaves stock out, so the quantity travels as the change of -2 and not also
    // as a total. Locally the count is already 10 - 2 = 8.
    EXPECT_FALSE(queued[0].payload["data"].contains("stock"));
    EXPECT_EQ(queued[0].payload["data"]["priceM"], 32000.0);
    EXPECT_EQ(queued[1].op, QStringLiteral("stock_delta"));
    EXPECT_EQ(queued[1].payload["delta"], -2.0);
    const Json stored = *read("shops/A/products/P");
    EXPECT_EQ(stored["stock"], 8);
    EXPECT_EQ(stored["priceM"], 32000.0);
}

TEST_F(RepoFsBackendTest, ABackendWithoutTheShopsMoneySettingsRefusesProductDocuments)
{
    shopA->catalogue().saveProduct(core::Product(
            QStringLiteral("P"), QStringLiteral("Pho"), testmoney::kip(30000), QStringLiteral("Food"), {}));
    exec("DELETE FROM outbox");
    // Built without the finance argument and called directly, not through the facade. Reading,
    // listing and writing a product must each throw, and the write must do so before a job is
    // queued.
    data::RepoFsBackend bare(*device);
    const QStringList product{QStringLiteral("shops"), QStringLiteral("A"), QStringLiteral("products"), QStringLiteral("P")};
    EXPECT_THROW(bare.get(product), base::Error);
    // The first three segments, shops/A/products, are the collection's path; the full four name
    // the document.
    EXPECT_THROW(bare.list(product.mid(0, 3), {}, std::nullopt), base::Error);
    EXPECT_THROW(bare.set(product, Json{{"name", "Noodle"}}, core::FsSetMode::Merge), base::Error);
    EXPECT_TRUE(entries().empty()) << "nothing written";
    // Documents that carry no price go through it as through any backend.
    bare.set({QStringLiteral("users"), QStringLiteral("u1")}, Json{{"role", "Staff"}}, core::FsSetMode::Merge);
    EXPECT_EQ(bare.get({QStringLiteral("users"), QStringLiteral("u1")})->data["role"], "Staff");
}

TEST_F(RepoFsBackendTest, RemovingGoesToEachKindsOwnDelete)
{
    Json sale = orderMap("X", {{"p1", 1, 100, 0, 1}}, 100);
    shopA->orders().saveOrderMap(sale);
    shopA->catalogue().saveProduct(core::Product(
            QStringLiteral("P"), QStringLiteral("Pho"), testmoney::kip(1), QStringLiteral("Food"), {}));
    shopA->documents().setDoc(
            QStringLiteral("members"), QStringLiteral("M1"), Json{{"name", "Noy"}});
    shopA->documents().saveShopConfig(Json{{"shopName", "A"}});
    // The last path was never written: removing an absent document is not an error and leaves it
    // absent, like the four that did exist.
    for (const char *path : {"shops/A/orders/X", "shops/A/products/P", "shops/A/members/M1",
                 "shops/A", "shops/A/members/never"}) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(testsupport::run(ref(path).remove()));
        EXPECT_FALSE(read(path));
    }
    // Asks the repositories as well, since an order or product could be hidden from document reads
    // and still be in its own table.
    EXPECT_FALSE(shopA->orders().orderExists(QStringLiteral("X")));
    EXPECT_FALSE(shopA->catalogue().productById(QStringLiteral("P"), testmoney::lak));
}

TEST_F(RepoFsBackendTest, NewIdKeepsAFreeOwnIdOfAnOrderOrProduct)
{
    Json sale = orderMap("INV-1", {{"p1", 1, 100, 0, 1}}, 100);
    // The map's own id is free the first time and is kept. The second add of the same map finds
    // INV-1 taken and gets a generated id, so it cannot overwrite the first order.
    EXPECT_EQ(testsupport::run(col("shops/A/orders").add(sale)).id(), QStringLiteral("INV-1"));
    EXPECT_TRUE(shopA->orders().orderExists(QStringLiteral("INV-1")));
    EXPECT_TRUE(testsupport::run(col("shops/A/orders").add(sale)).id().startsWith(u"POS-"));

    const Json product =
            core::Product(QStringLiteral("P7"), QStringLiteral("Pho"), testmoney::kip(1), QStringLiteral("Food"), {})
                    .toJson();
    EXPECT_EQ(testsupport::run(col("shops/A/products").add(product)).id(), QStringLiteral("P7"));
    EXPECT_TRUE(testsupport::run(col("shops/A/products").add(product)).id().startsWith(u"POS-"));
    // Elsewhere the data's id is only a field.
    EXPECT_TRUE(testsupport::run(col("shops/A/members").add(Json{{"id", "M1"}}))
                        .id()
                        .startsWith(u"POS-"));
}

// 25 orders a minute apart, O00 the oldest; even ones are pending, every one by Noy.
class RepoFsBackendOrders : public RepoFsBackendTest
{
protected:
    void SetUp() override
    {
        RepoFsBackendTest::SetUp();
        // Of indexes 0 to 24, 13 are even and so pending, 12 are completed. Order 7, for example,
        // is O07, completed, with a total of 7000.
        for (int i = 0; i < 25; ++i) {
            Json o = orderMap(nullptr, {{"p1", 1, 1000.0 * i, 0, 1}}, 1000.0 * i);
            // Padding to two digits makes the ids sort as text in the same order as the dates: O09
            // comes before O10, where O9 would not.
            o["id"] = QStringLiteral("O%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            o["status"] = i % 2 == 0 ? "pending" : "completed";
            o["cashierName"] = "Noy";
            o["dateMs"] = at(i);
            shopA->orders().saveOrderMap(o);
        }
    }
    // The moment of order i, in milliseconds: at(10) lies 600000 after at(0).
    static qint64 at(int i) { return 1735689600000 + 60000LL * i; }
    core::CollectionReference orders() { return col("shops/A/orders"); }
    QStringList run(const core::Query &q) { return ids(testsupport::run(q.get())); }
    // The expected ids, both ends included; the sign of step gives the direction, so range(24, 16,
    // -2) is O24, O22, O20, O18, O16. step must not be 0, or a range with from at or above to
    // would never end.
    static QStringList range(int from, int to, int step)
    {
        QStringList out;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step)
            out << QStringLiteral("O%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }
};

TEST_F(RepoFsBackendOrders, APlanReadsOnlyItsPageAndOtherQueriesReadTheRange)
{
    using Dir = core::Query::Direction;
    // Matches all 25 orders, so it drops nothing from the result. Its use is that the store cannot
    // filter by this field, which leaves the date bounds alone to decide how many rows are read.
    const core::Query byNoy = orders().where("cashierName", {.isEqualTo = "Noy"});
    const core::Query pendingNewest = orders()
                                              .where("status", {.isEqualTo = "pending"})
                                              .orderBy("dateMs", Dir::Descending)
                                              .limit(5);
    // Run first because a later case needs its last document as the cursor: this page is O24 down
    // to O16, so the next one starts after O16 and holds O14 down to O06.
    const core::QuerySnapshot firstPage = testsupport::run(pendingNewest.get());
    struct Case
    {
        const char *name;
        core::Query query;
        QStringList expected;
        int rowsRead; // a plan's page and the one row after it, which shows the page ends whole
    };
    // Without a plan the store reads the whole range and the facade does the rest. The newest 3 by
    // Noy cost 25 rows. "After at(20)" reads 5 rows, O20 to O24, because the store's bound
    // includes its edge, and the facade then drops O20. With a plan, the lower bound at(10) and a
    // limit of 3 reads 4 rows.
    const Case cases[] = {
            {"status alone: no plan, status in SQL",
                    orders().where("status", {.isEqualTo = "pending"}), range(0, 24, 2), 13},
            {"newest 20", orders().orderBy("dateMs", Dir::Descending).limit(20), range(24, 5, -1),
                    21},
            {"pending page", pendingNewest, range(24, 16, -2), 6},
            {"next pending page: the cursor's millisecond and the page",
                    pendingNewest.startAfterDocument(firstPage.docs().back()), range(14, 6, -2), 6},
            {"date bound with plan",
                    orders().where("dateMs", {.isGreaterThanOrEqualTo = at(10)}).limit(3),
                    range(10, 12, 1), 4},
            {"field the store cannot filter",
                    byNoy.orderBy("dateMs", Dir::Descending).limit(3), range(24, 22, -1), 25},
            {"date range without plan",
                    byNoy.where("dateMs", {.isGreaterThan = at(20)}), range(21, 24, 1), 5},
            {"equal then lower bound below",
                    byNoy.where("dateMs", {.isEqualTo = at(7), .isGreaterThanOrEqualTo = at(3)}),
                    range(7, 7, 1), 1},
            {"equal then lower bound above",
                    byNoy.where("dateMs", {.isEqualTo = at(7), .isGreaterThanOrEqualTo = at(9)}),
                    {}, 0},
            {"lower bound then equal",
                    byNoy.where("dateMs", {.isGreaterThanOrEqualTo = at(9)})
                            .where("dateMs", {.isEqualTo = at(7)}),
                    {}, 1},
            {"upper bounds take the smaller",
                    byNoy.where("dateMs", {.isLessThanOrEqualTo = at(4)})
                            .where("dateMs", {.isLessThanOrEqualTo = at(8)}),
                    range(0, 4, 1), 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.query), c.expected);
        // The order of the bounds matters for the count though not for the result. Equal to at(7)
        // and then at least at(9) reads 0 rows; the same two given the other way round read 1,
        // O07, which the facade drops for missing the lower bound.
        EXPECT_EQ(counter->lastRows, c.rowsRead);
    }
}

// Mend: the store cut a page inside a millisecond in byte order and applied the cursor there,
// while the facade orders ids in UTF-16, so a page of ids holding characters from U+E000 up
// or above U+FFFF came back short and paging on from it skipped orders.
TEST_F(RepoFsBackendOrders, PagesInsideAMillisecondFollowTheFacadesOrder)
{
    using Dir = core::Query::Direction;
    // Endings on which the two orders disagree. In UTF-16, U+1F600 is a surrogate pair starting at
    // 0xD83D, below U+E000 and U+FF01; in UTF-8 it starts with the byte F0, above their EE and EF.
    // The Lao letter and the "a" sort below those three in both.
    const QString endings[] = {QString(QChar(0xFF01)), QString::fromUcs4(U"\U0001F600"),
            QStringLiteral("ກ"), QStringLiteral("a"), QString(QChar(0xE000))};
    // Three moments with five orders each, all later than the 25 from the set-up, whose last is
    // at(24).
    for (int ms = 30; ms < 33; ++ms) {
        for (const QString &end : endings) {
            Json o = orderMap(nullptr, {{"p1", 1, 1000.0, 0, 1}}, 1000.0);
            o["id"] = (QStringLiteral("X%1").arg(ms) + end).toStdString();
            o["dateMs"] = at(ms);
            shopA->orders().saveOrderMap(o);
        }
    }
    for (const Dir dir : {Dir::Ascending, Dir::Descending}) {
        const core::Query byDate = orders().where("dateMs", {.isGreaterThanOrEqualTo = at(20)}).orderBy("dateMs", dir);
        const QStringList whole = run(byDate);
        // O20 to O24 are 5 and the new orders 15, which makes 20.
        ASSERT_EQ(whole.size(), 20);
        // Sizes below, at and above the five orders that share a moment, so cuts fall inside a
        // tie. Ascending with size 3, the first page is O20 to O22 and the second O23, O24 and the
        // first of the five at at(30).
        for (int size = 1; size <= 6; ++size) {
            SCOPED_TRACE(size);
            QStringList paged;
            core::QuerySnapshot page = testsupport::run(byDate.limit(size).get());
            // Paging stops at an empty page. With size 5 the fourth page is full, and it takes a
            // fifth, empty one to end the loop.
            while (!page.isEmpty()) {
                // A page may be short only when it is the last: size 6 gives 6, 6, 6 and 2. An
                // earlier short page would tell a caller that the orders had run out.
                EXPECT_TRUE(page.size() == size || paged.size() + page.size() == whole.size()) << "a page came back short";
                paged << ids(page);
                page = testsupport::run(byDate.limit(size).startAfterDocument(page.docs().back()).get());
            }
            EXPECT_EQ(paged, whole);
        }
    }
}

TEST_F(RepoFsBackendOrders, ListedOrdersCarryNoSyncFlag)
{
    const core::QuerySnapshot snap = testsupport::run(orders().limit(3).get());
    // Asserted before the loop, because an empty list would let the check inside it pass without
    // looking at an order.
    ASSERT_EQ(snap.size(), 3);
    for (const auto &d : snap.docs())
        EXPECT_FALSE(d.data().contains("synced"));
}

TEST_F(RepoFsBackendTest, LiveSnapshotsFollowLocalWritesAndPulledDocuments)
{
    QObject context;
    // The callbacks write to seen and configValues by reference. Each is declared before the
    // listener that uses it and is therefore destroyed after it.
    std::vector<QStringList> seen;
    const core::SnapshotListener members = col("shops/A/members")
                                                   .snapshots()
                                                   ->listen(&context,
                                                           [&seen](const core::QuerySnapshot &s) {
                                                               seen.push_back(ids(s));
                                                           });
    int configValues = 0;
    const core::SnapshotListener config = ref("shops/A").snapshots()->listen(
            &context, [&configValues](const core::DocumentSnapshot &) { ++configValues; });
    // Both listeners report once at the start even though nothing is stored: the collection as an
    // empty list, the absent configuration as one call.
    testsupport::spin();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().isEmpty());
    EXPECT_EQ(configValues, 1);

    testsupport::run(ref("shops/A/members/M1").set(Json{{"name", "Noy"}}));
    // Waits for exactly two snapshots, so a write that was reported more often could miss the
    // condition.
    EXPECT_TRUE(testsupport::spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), QStringList({QStringLiteral("M1")}));

    // Goes in through the repository, as a pulled document does, and not through the facade; the
    // listener has to hear of it all the same.
    shopA->documents().applyRemoteDoc(
            QStringLiteral("members"), QStringLiteral("M2"), Json{{"name", "Kham"}});
    EXPECT_TRUE(testsupport::spinUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.back(), QStringList({QStringLiteral("M1"), QStringLiteral("M2")}));

    shopA->documents().saveShopConfig(Json{{"shopName", "A"}});
    // Had the two member writes also woken the configuration's listener, the count would already
    // be past 2 and this wait would fail.
    EXPECT_TRUE(testsupport::spinUntil([&] { return configValues == 2; }));
}

// Records how many jobs the outbox held whenever a push started.
class OutboxSnoop : public data::RepoSyncDriver
{
public:
    explicit OutboxSnoop(local_core::LocalDb &db)
        : _db(db)
    { }
    // Stands in for a push but sends nothing and removes no job, so the outbox stays as the batch
    // left it for the checks that follow.
    QCoro::Task<> syncNow(data::PosRepository &) override
    {
        seen.push_back(_db.outbox().outboxCount());
        co_return;
    }
    std::vector<qint64> seen;

private:
    local_core::LocalDb &_db;
};

TEST_F(RepoFsBackendTest, ABatchWritesEverythingOrNothing)
{
    auto snoop = std::make_unique<OutboxSnoop>(store());
    // Taken before the move hands the driver to the device; it remains valid for as long as the
    // device keeps that driver.
    OutboxSnoop &pushes = *snoop;
    device->setSyncDriver(std::move(snoop));
    // Both batches are alike except for the target of the last write. The failing update comes
    // third, so two writes have gone before it and have to be undone.
    auto fill = [this](core::WriteBatch &batch, const char *last) {
        batch.set(ref("shops/A/members/M1"), Json{{"name", "Noy"}});
        batch.set(ref("shops/A/orders/B1"), orderMap(nullptr, {{"p1", 1, 100, 0, 1}}, 100));
        batch.update(ref(last), Json{{"points", core::FieldValue::increment(1)}});
    };

    core::WriteBatch failing = firestore.batch();
    fill(failing, "shops/A/members/missing");
    EXPECT_THROW(testsupport::run(failing.commit()), core::FirebaseException);
    EXPECT_FALSE(read("shops/A/members/M1"));
    EXPECT_FALSE(read("shops/A/orders/B1"));
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(shopA->pending(), 0);
    // A push does start after the failed batch, but it finds 0 jobs.
    EXPECT_EQ(pushes.seen, std::vector<qint64>({0})); // no push saw jobs a rollback took back

    core::WriteBatch good = firestore.batch();
    // M1 does not exist before this batch. The closing update succeeds because it sees the
    // document that the batch's first write made, and points, absent until then, becomes 1.
    fill(good, "shops/A/members/M1");
    testsupport::run(good.commit());
    EXPECT_EQ((*read("shops/A/members/M1"))["points"], 1);
    EXPECT_TRUE(read("shops/A/orders/B1"));
    // pending() gives 1 although the push saw 3 jobs, so the two counts cannot be used for one
    // another.
    EXPECT_EQ(shopA->pending(), 1);
    EXPECT_EQ(pushes.seen, std::vector<qint64>({0, 3})); // one push, after the commit
}

// Movements whose dates sit where a store's range could go wrong, written alike to the store
// and to the in-memory backend, which filters and sorts with the facade's own rules: each
// query lists the same documents in the same order from both, and a month reads only the
// month's rows from the store.
TEST_F(RepoFsBackendTest, IndexedDocumentRangesListWhatTheFacadesOwnRulesList)
{
    core::FirebaseFirestore memory;
    memory.useBackend(std::make_shared<core::MemoryFsBackend>(clock));
    // id -> date ("date" left out for a null).
    const std::pair<const char *, Json> moves[] = {
            {"m01", "2025-02-28T23:59:59.999999"}, // the last moment before March
            {"m02", "2025-03-01T00:00:00.000000"}, // March's first moment, Vientiane time
            {"m03", "2025-03-15T12:00:00.000"}, // three of one moment: ties by id
            {"m00", "2025-03-15T12:00:00.000"},
            {"m\xe0\xba\x81", "2025-03-15T12:00:00.000"},
            {"m04", "2025-03-31T23:59:59.999999"}, // March's last moment
            {"m05", "2025-04-01T00:00:00.000000"},
            {"m06", "2025-03-10"}, // a bare day sorts before its moments
            {"m07", "2025-03-1\xee\x80\x80"}, // U+E000 and U+1F600: UTF-8 and UTF-16 disagree
            {"m08", "2025-03-1\xf0\x9f\x98\x80"},
            {"m09", "2025-03-\xe0\xba\xa1"}, // Lao past every digit
            {"m10", 20250310}, // other kinds never meet a text bound
            {"m11", Json{{"__ts", 1741564800000}}},
            {"m12", Json{{"day", "2025-03-10"}}},
            {"m13", Json::array({"2025-03-10"})},
            {"m14", true},
            {"m15", nullptr},
            {"m16", Json()},
    };
    for (const auto &[id, date] : moves) {
        Json doc{{"productId", "p1"}, {"quantityChange", -1}};
        // m15 is stored with an explicit null and m16 without the field at all, so both forms of a
        // missing date are covered.
        if (std::string(id) != "m16")
            doc["date"] = date;
        for (core::FirebaseFirestore *fs : {&firestore, &memory})
            testsupport::run(fs->collection(QStringLiteral("shops/A/stock_movements"))
                                     .doc(QString::fromUtf8(id))
                                     .set(doc));
    }
    for (core::FirebaseFirestore *fs : {&firestore, &memory})
        testsupport::run(fs->collection(QStringLiteral("shops/A/agri_sessions"))
                                 .doc(QStringLiteral("s1"))
                                 .set(Json{{"status", "open"}}));

    using Dir = core::Query::Direction;
    const core::LedgerQueryBounds march =
            core::ledgerQueryBounds(core::pickedLedgerRange(QDate(2025, 3, 1), QDate(2025, 3, 31)));
    const auto movements = [](core::FirebaseFirestore &fs) {
        return fs.collection(QStringLiteral("shops/A/stock_movements"));
    };
    struct Case
    {
        const char *name;
        std::function<core::Query(core::CollectionReference)> query;
        int rowsRead; // by the store; -1: the whole collection
    };
    const Case cases[] = {
            {"the ledger's month",
                    [&](core::CollectionReference c) {
                        // Eight rows: m02, m03, m00, the Lao-lettered id, m04, m06, m07 and m08.
                        // m01 and m05 lie just outside, and m09 sorts past the end because its Lao
                        // letter follows the digit 3.
                        return c.where(QStringLiteral("date"),
                                        {.isLessThanOrEqualTo = Json(march.end.toStdString()),
                                                .isGreaterThanOrEqualTo =
                                                        Json(march.start.toStdString())})
                                .orderBy(QStringLiteral("date"))
                                .limit(4000);
                    },
                    8},
            {"strict lower bound, newest first, cut between ties",
                    [](core::CollectionReference c) {
                        // Twelve rows are eight later texts, m06, which equals the bound and is
                        // dropped by the facade, and the three JSON texts of m11, m12 and m13. The
                        // first five results are m05, m09, m04, m07 and m08, so the limit of 6
                        // takes one of the three tied documents.
                        return c.where(QStringLiteral("date"), {.isGreaterThan = Json("2025-03-10")})
                                .orderBy(QStringLiteral("date"), Dir::Descending)
                                .limit(6);
                    },
                    12}, // the JSON text of the maps (a time's too) and the list, which the facade drops
            {"one moment", [](core::CollectionReference c) {
                 return c.where(QStringLiteral("date"), {.isEqualTo = Json("2025-03-15T12:00:00.000")});
             },
                    3},
            {"a bound past U+E000 reads everything",
                    [](core::CollectionReference c) {
                        // In UTF-16, m08's date sorts below this bound and belongs in the result;
                        // in UTF-8 bytes it sorts above, so a range applied by the store would
                        // lose it. Hence the whole collection is read.
                        return c.where(QStringLiteral("date"),
                                {.isLessThanOrEqualTo = Json("2025-03-1\xee\x80\x80")});
                    },
                    -1},
            {"a number bound reads the numbers", [](core::CollectionReference c) {
                 return c.where(QStringLiteral("date"), {.isGreaterThanOrEqualTo = Json(0)});
             },
                    2}, // 20250310 and true (read as 1, left out by the facade)
            {"a null is no bound", [](core::CollectionReference c) {
                 return c.where(QStringLiteral("date"), {.isEqualTo = Json()});
             },
                    -1},
            {"a bound of another kind too", [](core::CollectionReference c) {
                 // The text bound alone narrows the read: m04, m05 and m09, plus the JSON texts of
                 // m11, m12 and m13, make 6. A numeric upper bound applied as well would leave no
                 // text at all.
                 return c.where(QStringLiteral("date"), {.isGreaterThanOrEqualTo = Json("2025-03-31")})
                         .where(QStringLiteral("date"), {.isLessThanOrEqualTo = Json(5)});
             },
                    6},
            {"an unindexed field", [](core::CollectionReference c) {
                 return c.where(QStringLiteral("productId"), {.isEqualTo = Json("p1")});
             },
                    -1},
    };
    const int all = int(std::size(moves));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The in-memory facade has no counter, so the count checked below still belongs to this
        // query even though the other one runs after it.
        const QStringList fromStore = ids(testsupport::run(c.query(movements(firestore)).get()));
        EXPECT_EQ(fromStore, ids(testsupport::run(c.query(movements(memory)).get())));
        EXPECT_EQ(counter->lastRows, c.rowsRead < 0 ? all : c.rowsRead);
    }
    const auto open = [](core::FirebaseFirestore &fs) {
        return ids(testsupport::run(fs.collection(QStringLiteral("shops/A/agri_sessions"))
                                            .where(QStringLiteral("status"), {.isEqualTo = Json("open")})
                                            .get()));
    };
    // Compared with a fixed id and not just with each other, since two empty lists would also be
    // equal.
    EXPECT_EQ(open(firestore), QStringList{QStringLiteral("s1")});
    EXPECT_EQ(open(memory), QStringList{QStringLiteral("s1")});
}

} // namespace
