/*
 * Saves, edits, deletes and pulls orders and checks that the order row, its lines, the outbox job
 * and the change event stay in step, also when a write fails halfway. Two values the store keeps
 * ready, the count of unsynced orders and the day's next queue number, are compared with a plain
 * SQL query over the orders after many kinds of write. JSON texts are compared byte for byte or by
 * key order, since an equal map is not enough for them. The later tests fill a range of orders and
 * check the filtered list and the sales reports worked out from it.
 */
#include "local_core/store_state_error.h"

#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"
#include "local_core/store/reports_store.h"
#include "store_fixture.h"

#include <limits>
#include <random>

#include <sqlite3.h>

using namespace storetest;
using local_core::LocalDb;
using local_core::OrderFilter;

namespace {

class OrdersTest : public StoreTest
{
protected:
    // Looks for a job by kind and order id, since one order can have had several kinds of job.
    // Returns a null Json when no such job is waiting.
    Json payloadOf(const QString &op, const QString &ref)
    {
        for (const auto &e : db->outbox().outboxTake(1000)) {
            if (e.op == op && e.refId == ref)
                return e.payload;
        }
        return Json();
    }

    // Lists the keys in the map's own order, which is the order of insertion, so comparing the
    // list also checks the order in which the fields are written.
    static QStringList keys(const Json &map)
    {
        QStringList out;
        for (auto it = map.begin(); it != map.end(); ++it)
            out << QString::fromStdString(it.key());
        return out;
    }

    // Writes many sales in one transaction: each saveSale nests inside it.
    void bulk(const std::function<void()> &fn)
    {
        // COMMIT runs after fn has returned, so fn is expected not to throw.
        db->database().exec("BEGIN");
        fn();
        db->database().exec("COMMIT");
    }
};

TEST_F(OrdersTest, SaveSaleWritesRowLinesAndJobTogetherAndFiresAfterReturning)
{
    QStringList events;
    db->docChanges(db.get(), [&](const QString &c) { events << c; });
    auto o = sale(q("o1"), 5000);
    o.queueNo = 4;
    // The call returns the queue number the order was saved with.
    EXPECT_EQ(db->orders().saveSale(o), 4);
    EXPECT_TRUE(events.isEmpty()); // delivered later, never inside the writer's call

    // Joins the lines into one text, so that the numbering from 0 and the match of number and name
    // are checked together.
    EXPECT_EQ(scalar("SELECT group_concat(line_no || ':' || name, ',') FROM order_items WHERE "
                     "order_id = 'o1'"),
            q("0:A,1:B,2:C"));
    EXPECT_EQ(jobs(), QStringList{q("order_create o1")});
    EXPECT_EQ(db->orders().unsyncedOrders(), 1);
    const Json row = *db->orders().orderById(q("o1"));
    EXPECT_EQ(row["synced"], 0);
    EXPECT_EQ(row["queue_no"], 4);
    EXPECT_EQ(row["final_amount"], 6000.0);
    EXPECT_EQ(row["created_ms"], clock.nowMs());

    const Json payload = payloadOf(q("order_create"), q("o1"));
    // The order of the keys is part of what is checked, with the order's full map last.
    EXPECT_EQ(keys(payload),
            (QStringList{q("shopId"), q("orderId"), q("queueNo"), q("dateMs"), q("finalAmount"),
                    q("cost"), q("paymentMethod"), q("status"), q("orderType"), q("shiftId"),
                    q("items"), q("raw")}));
    EXPECT_EQ(payload["items"][1],
            (Json{{"productId", "p1"}, {"name", "B"}, {"qty", 2.0}, {"price", 1000.0},
                    {"cost", 400.0}}));
    // A field the sale does not have is present as null; the key is not left out.
    EXPECT_TRUE(payload["orderType"].is_null());

    deliver();
    EXPECT_EQ(events, QStringList{q("orders")});
}

TEST_F(OrdersTest, QueueNumberGoesIntoStoredJsonButNotIntoTheJobsRaw)
{
    auto o = sale(q("o1"), 5000);
    o.queueNo = 12;
    db->orders().saveSale(o);
    const Json stored = Json::parse(db->orders().orderById(q("o1"))->at("raw_json").get<std::string>());
    EXPECT_EQ(stored["queueNo"], 12);
    EXPECT_EQ(keys(stored).last(), q("queueNo")); // a new key goes last
    // The payload has a queueNo key of its own, so the number is not put into the copied map as
    // well.
    EXPECT_FALSE(payloadOf(q("order_create"), q("o1"))["raw"].contains("queueNo"));

    auto again = sale(q("o2"), 5000);
    again.raw = Json{{"queueNo", 1}, {"id", "o2"}};
    again.queueNo = 9;
    db->orders().saveSale(again);
    const Json second = Json::parse(db->orders().orderById(q("o2"))->at("raw_json").get<std::string>());
    EXPECT_EQ(second, (Json{{"queueNo", 9}, {"id", "o2"}})); // an existing key keeps its place
}

// The stored map and the job's payload as text, byte for byte: the map with its queue number
// written where the map puts it, the job's keys in their order with the map last, Lao text
// as UTF-8, whatever map the sale came with.
TEST_F(OrdersTest, StoredMapAndJobAreTheTextsOfTheirMaps)
{
    // The same dump settings as the store's texts must follow: compact, Lao text unescaped, and
    // malformed UTF-8 replaced.
    const auto dump = [](const Json &j) {
        return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
    };
    struct Case
    {
        const char *name;
        Json raw;
        std::optional<qint64> queueNo;
        Json stored; // the map as it must be stored
    };
    const Json lao = {{"id", "o"}, {"cashierName", "ນາງ ແກ້ວ"}, {"items", Json::array({Json{{"n", 1}}})}};
    Json laoNumbered = lao;
    laoNumbered["queueNo"] = 7;
    // In the second case the stored map gets 9 in the place of its own 3. A raw value that is not
    // a map, such as the array, is treated as an empty one, so just the number is stored.
    const Case cases[] = {
            {"a map and a number", lao, 7, laoNumbered},
            {"a map with a number of its own", Json{{"a", 1}, {"queueNo", 3}, {"b", 2}}, 9,
                    Json{{"a", 1}, {"queueNo", 9}, {"b", 2}}},
            {"no number", lao, std::nullopt, lao},
            {"an empty map", Json::object(), 1, Json{{"queueNo", 1}}},
            {"no map", Json::array({1}), 2, Json{{"queueNo", 2}}},
            {"a picture in a line", Json{{"items", Json::array({Json{{"image", "data:x"}}})}}, 4,
                    Json{{"items", Json::array({Json{{"image", ""}}})}, {"queueNo", 4}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each sale needs an id of its own.
        const QString id = QStringLiteral("t%1").arg(n++);
        auto o = sale(id, 5000);
        o.raw = c.raw;
        o.queueNo = c.queueNo;
        db->orders().saveSale(o);
        EXPECT_EQ(db->orders().orderById(id)->at("raw_json").get<std::string>(), dump(c.stored).toStdString());
        for (const auto &e : db->outbox().outboxTake(1000)) {
            if (e.refId != id)
                continue;
            // The job gets the map as it came with the sale, apart from the emptied pictures. In
            // the case with a number of its own it still says 3, while the stored map says 9.
            EXPECT_EQ(e.payload["raw"], local_core::OrdersStore::stripOrderImages(
                                                c.raw.is_object() ? c.raw : Json::object()));
            EXPECT_EQ(keys(e.payload).last(), q("raw"));
            // The payload was read back from this text. Dumping it again must give the same bytes,
            // so the text has no extra spaces and no other way of escaping.
            EXPECT_EQ(e.payloadText, dump(e.payload));
        }
    }
}

// The job's text is written straight from the order: it must be, byte for byte, the
// library's text of the payload map built from the order's fields (reals stay reals, absent
// fields are null), with the stored map last as "raw".
TEST_F(OrdersTest, TheJobsTextIsTheLibrarysTextOfItsPayloadMap)
{
    const auto optionalText = [](const std::optional<QString> &v) {
        return v ? Json(v->toStdString()) : Json();
    };
    // Builds the expected payload a second way, field by field through the JSON library. The keys
    // have to be in the order of the job's text, because the two are compared as strings.
    const auto payloadOfOrder = [&](const local_core::LocalOrder &o) {
        Json items = Json::array();
        for (const local_core::LocalOrderItem &item : o.items) {
            // jReal keeps whole amounts as reals, so a price of 1000 is written as 1000.0 and not
            // as 1000.
            items.push_back({{"productId", optionalText(item.productId)},
                    {"name", item.name.toStdString()}, {"qty", base::jReal(item.qty)},
                    {"price", base::jReal(item.price)}, {"cost", base::jReal(item.cost)}});
        }
        return Json{{"shopId", o.shopId.toStdString()}, {"orderId", o.id.toStdString()},
                {"queueNo", o.queueNo ? Json(*o.queueNo) : Json()}, {"dateMs", o.dateMs},
                {"finalAmount", base::jReal(o.finalAmount)}, {"cost", base::jReal(o.cost)},
                {"paymentMethod", optionalText(o.paymentMethod)}, {"status", o.status.toStdString()},
                {"orderType", optionalText(o.orderType)}, {"shiftId", optionalText(o.shiftId)},
                {"items", items},
                {"raw", local_core::OrdersStore::stripOrderImages(o.raw.is_object() ? o.raw : Json::object())}};
    };

    std::vector<local_core::LocalOrder> orders;
    // The smallest order: no lines, a date before 1970, no payment method or queue number, a cost
    // of negative zero, which keeps its sign as text, and a raw value that is not a map and so
    // becomes an empty one.
    auto bare = sale(q("bare"), -5, 0);
    bare.paymentMethod.reset();
    bare.finalAmount = 0;
    bare.cost = -0.0;
    bare.raw = Json::array();
    orders.push_back(bare);

    // The opposite extreme: Lao text with quotes, a tab and a line break in the ids, and amounts
    // that test how reals are written, from the smallest double above zero to 1e20.
    auto lao = sale(q("ບິນ \"1\"\n"), 1767200400123);
    lao.shopId = q("ຮ້ານ\t1");
    lao.queueNo = 300;
    lao.orderType = q("dine_in");
    lao.shiftId = q("shift-1");
    lao.status = q("ຈ່າຍແລ້ວ");
    lao.finalAmount = 12500.75;
    lao.cost = 1e20;
    // The lines are reached by index, which relies on sale() creating three of them when no number
    // is given.
    lao.items[0].productId.reset();
    // The two control characters differ: 0x1f has to be escaped in JSON, while 0x7f is written as
    // it is.
    lao.items[0].name = q("ເຂົ້າ \"ໜຽວ\" \\ ") + QChar(0x1f) + QChar(0x7f);
    lao.items[1].qty = 1.0 / 3;
    lao.items[1].price = 0.1;
    lao.items[2].cost = 5e-324;
    lao.raw["items"].push_back({{"image", "data:x"}});
    orders.push_back(lao);

    for (const local_core::LocalOrder &o : orders) {
        SCOPED_TRACE(o.id.toStdString());
        db->orders().saveSale(o);
        // Without this flag a sale that queued no job would pass, since the loop would simply
        // compare nothing.
        bool found = false;
        for (const auto &e : db->outbox().outboxTake(1000)) {
            if (e.refId != o.id)
                continue;
            found = true;
            EXPECT_EQ(e.payloadText.toStdString(),
                    payloadOfOrder(o).dump(-1, ' ', false, Json::error_handler_t::replace));
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(OrdersTest, DataImagesAreStrippedFromLinesAtAnyDepthOnly)
{
    auto o = sale(q("o1"), 5000, 0);
    // The same picture data stands at the top of the map and inside a line. Just the one inside
    // items may be emptied; the top one stays. A link to a picture is kept, a picture nested in
    // parts is found, and the number 3 beside it is passed over.
    o.raw = Json{{"image", "data:image/png;base64,AAAA"},
            {"items",
                    {{{"name", "Tea"}, {"image", "data:image/png;base64,AAAA"}},
                            {{"name", "Cake"}, {"img", "https://cdn.example/cake.jpg"}},
                            {{"name", "Set"}, {"parts", {{{"img", "data:x"}}, 3}}}}}};
    db->orders().saveSale(o);
    const Json expected = {{"image", "data:image/png;base64,AAAA"},
            {"items",
                    {{{"name", "Tea"}, {"image", ""}},
                            {{"name", "Cake"}, {"img", "https://cdn.example/cake.jpg"}},
                            {{"name", "Set"}, {"parts", {{{"img", ""}}, 3}}}}}};
    EXPECT_EQ(Json::parse(db->orders().orderById(q("o1"))->at("raw_json").get<std::string>()), expected);
    EXPECT_EQ(payloadOf(q("order_create"), q("o1"))["raw"], expected);
    // Stripping a map that is already stripped changes nothing, so it does no harm to run it
    // twice.
    EXPECT_EQ(local_core::OrdersStore::stripOrderImages(expected), expected);
    // When items is not a list there are no lines to go through, and even a text starting with
    // data: is left alone.
    EXPECT_EQ(local_core::OrdersStore::stripOrderImages(Json{{"items", "data:x"}}), (Json{{"items", "data:x"}}));
}

TEST_F(OrdersTest, DuplicateIdWritesNothingAndFiresNothing)
{
    db->orders().saveSale(sale(q("o1"), 5000));
    deliver();
    QStringList events;
    db->docChanges(db.get(), [&](const QString &c) { events << c; });
    // The second sale has the same id but another date and five lines. Row, lines and job are
    // written as one unit, so the refusal leaves the three lines, the one job and the date of the
    // first sale.
    EXPECT_THROW(db->orders().saveSale(sale(q("o1"), 6000, 5)), base::SqlError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM order_items"), 3);
    EXPECT_EQ(jobs().size(), 1);
    EXPECT_EQ(db->orders().orderById(q("o1"))->at("date_ms"), 5000);
    deliver();
    EXPECT_TRUE(events.isEmpty());
}

// An edited order has at most one waiting update job. A further edit is folded into it, so the job
// ends up with the fields of both edits.
TEST_F(OrdersTest, UpdatesMergeIntoColumnsJsonAndOneWaitingJob)
{
    db->orders().saveSale(sale(q("o1"), 5000));
    // Finishes the create job, which also marks the order as synced. The edits that follow leave
    // that mark at 1, because they travel as update jobs.
    db->outbox().outboxDone(db->outbox().outboxTake(1).front());
    // Keeps the map as it was sold, before either edit, to compare it with the base of the folded
    // job.
    const Json sold = Json::parse((*db->orders().orderById(q("o1")))["raw_json"].get<std::string>());
    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "voided"}, {"kitchenStatus", "done"}});
    const qint64 seq = db->outbox().outboxTake(1).front().seq;
    // Leaves an error on the waiting job. The next edit has to clear it and set the tries back to
    // 0, as the content that failed is no longer what will be sent.
    db->outbox().outboxFail(seq, q("permanent: x"));
    db->orders().updateOrderFields(
            q("s1"), q("o1"), Json{{"queueNumber", 7}, {"queueNo", 8}, {"note", "late"}});

    const Json row = *db->orders().orderById(q("o1"));
    EXPECT_EQ(row["status"], "voided");
    EXPECT_EQ(row["queue_no"], 7); // the first of the two keys sets the column
    EXPECT_EQ(row["synced"], 1);
    const Json raw = Json::parse(row["raw_json"].get<std::string>());
    EXPECT_EQ(raw["status"], "voided");
    EXPECT_EQ(raw["note"], "late");

    const auto waiting = db->outbox().outboxTake(10);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].op, q("order_update"));
    EXPECT_EQ(waiting[0].seq, seq); // keeps its place
    EXPECT_EQ(waiting[0].tries, 0);
    EXPECT_FALSE(waiting[0].lastError);
    // The second edit does not mention status or kitchenStatus; both come from the first one and
    // survive the folding.
    EXPECT_EQ(keys(waiting[0].payload),
            (QStringList{q("shopId"), q("orderId"), q("status"), q("finalAmount"),
                    q("kitchenStatus"), q("queueNo"), q("raw"), q("base")}));
    EXPECT_EQ(waiting[0].payload["raw"]["note"], "late");
    // The folded job keeps the order as it was before its first waiting update.
    EXPECT_EQ(waiting[0].payload["base"], sold);
    EXPECT_EQ(waiting[0].payload["queueNo"], 7) << "a number given later travels with the update";

    // A later update of the same waiting job keeps the number.
    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"kitchenStatus", "cooking"}});
    // This edit names no queue number, so the 7 can come only from what the job already held.
    EXPECT_EQ(db->outbox().outboxTake(10).at(0).payload["queueNo"], 7);
}

TEST_F(OrdersTest, UpdateOfMissingOrderOrBadValueWritesNothing)
{
    // Written with try and catch, not EXPECT_THROW, because the message is checked too: it has to
    // name the order that was not found.
    try {
        db->orders().updateOrderFields(q("s1"), q("nope"), Json{{"status", "voided"}});
        ADD_FAILURE();
    } catch (const local_core::StoreStateError &e) {
        EXPECT_EQ(e.message(), q("ບໍ່ພົບບິນ nope"));
    }
    db->orders().saveSale(sale(q("o1"), 5000));
    // The order exists, but in another shop. The update looks for shop and id together, so this
    // counts as not found.
    EXPECT_THROW(db->orders().updateOrderFields(q("s2"), q("o1"), Json{{"status", "x"}}),
            local_core::StoreStateError);
    // Here the order is found and the database itself refuses a null status. Neither an update job
    // nor a changed status may be left from the attempt.
    EXPECT_THROW(
            db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", nullptr}}), base::SqlError);
    EXPECT_EQ(jobs(), QStringList{q("order_create o1")});
    EXPECT_EQ(db->orders().orderById(q("o1"))->at("status"), "completed");
}

TEST_F(OrdersTest, UndecodableStoredJsonIsReplacedByTheFields)
{
    db->orders().saveSale(sale(q("o1"), 5000));
    // There is no map left to merge into, so the edit starts from an empty one. The fields given
    // then make up the whole stored text, and the update does not fail.
    db->database().exec("UPDATE orders SET raw_json = '{broken' WHERE id = 'o1'");
    db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "paid"}});
    EXPECT_EQ(db->orders().orderById(q("o1"))->at("raw_json"), "{\"status\":\"paid\"}");
}

// A delete job is needed unless the create job has clearly not gone out yet. In that one case the
// create is dropped and the order leaves no job at all.
TEST_F(OrdersTest, DeleteDropsOrQueuesByWhetherTheServerMayHaveTheOrder)
{
    struct Case
    {
        const char *name;
        std::function<void(LocalDb &)> before;
        QStringList expected;
    };
    // In the last three cases a push has begun, failed or succeeded with an edit still waiting. A
    // failed or unfinished push may have reached the server, so the delete has to be sent, and it
    // takes the place of the order's waiting jobs.
    const Case cases[] = {
            {"create still waiting", [](LocalDb &) {}, {}},
            {"create already pushed", [](LocalDb &d) { d.outbox().outboxDone(d.outbox().outboxTake(1).front()); },
                    {q("order_delete o1")}},
            {"create being pushed now",
                    [](LocalDb &d) { d.outbox().outboxPushStarted(d.outbox().outboxTake(1).front().seq); },
                    {q("order_delete o1")}},
            {"create tried before",
                    [](LocalDb &d) {
                        d.outbox().outboxFail(d.outbox().outboxTake(1).front().seq, q("retryable: offline"),
                                LocalDb::TryCount::Keep);
                    },
                    {q("order_delete o1")}},
            {"update waiting after push",
                    [](LocalDb &d) {
                        d.outbox().outboxDone(d.outbox().outboxTake(1).front());
                        d.orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "voided"}});
                    },
                    {q("order_delete o1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the leftovers of the previous one are cleared before
        // the same id is used again.
        db->database().exec("DELETE FROM outbox; DELETE FROM orders;");
        db->orders().saveSale(sale(q("o1"), 5000));
        // Read before the case's own step, which may finish the create job and take it out of the
        // outbox.
        const qint64 createSeq = db->outbox().outboxTake(1).front().seq;
        c.before(*db);
        db->orders().deleteOrder(q("s1"), q("o1"));
        // Ends the push that one case leaves running, so that the jobs are read once nothing is in
        // flight.
        db->outbox().outboxPushEnded(createSeq);
        EXPECT_EQ(jobs(), c.expected);
        EXPECT_FALSE(db->orders().orderExists(q("s1"), q("o1")));
        EXPECT_EQ(count("SELECT COUNT(*) FROM order_items"), 0);
    }
    // For an order this store does not know, it cannot tell whether the server has it, so the
    // delete is queued.
    db->orders().deleteOrder(q("s1"), q("never-here"));
    EXPECT_EQ(jobs().last(), q("order_delete never-here"));
}

// The pending count is kept as orders come and go, not counted: after each kind of write, a
// rollback, and an upgrade of a file that already held a backlog, it equals the count.
TEST_F(OrdersTest, UnsyncedCountFollowsEveryWriteOfTheOrders)
{
    // The true number, counted from the rows each time, against which the kept one is checked.
    const auto counted = [this] { return count("SELECT COUNT(*) FROM orders WHERE synced = 0"); };
    // The steps run in order on the same orders, so each builds on the ones before. An expected
    // value of -1 means that just the kept and the counted number are compared. In the first four
    // the number goes 2, 1, 1, 1: the push takes one away, while an edit of a synced order and a
    // pulled order add none.
    const struct
    {
        const char *name;
        std::function<void()> write;
        qint64 expected;
    } steps[] = {
            {"two sales", [&] { db->orders().saveSale(sale(q("o1"), 1000)); db->orders().saveSale(sale(q("o2"), 2000)); }, 2},
            {"one pushed", [&] { db->outbox().outboxDone(db->outbox().outboxTake(1).front()); }, 1},
            {"its fields edited", [&] { db->orders().updateOrderFields(q("s1"), q("o1"), Json{{"status", "voided"}}); }, 1},
            {"a pulled order", [&] { db->pulls().applyRemoteOrder(q("r1"), q("s1"), std::nullopt, 3000, Json{{"finalAmount", 5}}); }, 1},
            {"a pulled copy of a waiting one",
                    [&] { db->pulls().applyRemoteOrder(q("o2"), q("s1"), std::nullopt, 2000, Json{{"finalAmount", 5}}); }, -1},
            {"a waiting one deleted", [&] { db->orders().saveSale(sale(q("o3"), 4000)); db->orders().deleteOrder(q("s1"), q("o3")); }, -1},
            {"a rolled back sale",
                    [&] {
                        // The sale succeeds inside the block and is undone with it. The kept
                        // number has to go back too, and the exception must still reach the
                        // caller.
                        EXPECT_THROW(db->atomically([&] {
                            db->orders().saveSale(sale(q("o4"), 5000));
                            throw std::runtime_error("cut");
                        }),
                                std::runtime_error);
                    },
                    -1},
            {"every row deleted by hand", [&] { db->database().exec("DELETE FROM orders"); }, 0},
            {"a sale again", [&] { db->orders().saveSale(sale(q("o5"), 6000)); }, 1},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        // Compares with the fixed number as well where there is one, so that a count and a kept
        // value that are wrong together do not pass.
        if (step.expected >= 0)
            EXPECT_EQ(counted(), step.expected);
        EXPECT_EQ(db->orders().unsyncedOrders(), counted());
    }

    // A file of the schema before the count, holding a backlog, counts it when it opens.
    db->orders().saveSale(sale(q("o6"), 7000));
    // Takes the file back to the state before the count existed: table and triggers gone, and the
    // older schema version, so that opening it runs the upgrade.
    db->database().exec("DROP TABLE store_counts; DROP TRIGGER tr_count_unsynced_insert;"
                        " DROP TRIGGER tr_count_unsynced_delete; DROP TRIGGER tr_count_unsynced_update;"
                        " UPDATE meta SET v = '7' WHERE k = 'schema_version'");
    reopen();
    // The two are o5 and o6, both saved before the upgrade. The sale after it brings the number to
    // 3, which shows that the triggers are back and not just the starting value.
    EXPECT_EQ(db->orders().unsyncedOrders(), 2);
    db->orders().saveSale(sale(q("o7"), 8000));
    EXPECT_EQ(db->orders().unsyncedOrders(), 3);
}

TEST_F(OrdersTest, DailyQueueNumberCountsFromTheGivenStart)
{
    const qint64 midnight = 1735664400000; // 2025-01-01 00:00 in Vientiane
    EXPECT_EQ(db->orders().nextDailyQueueNo(q("s1"), midnight), 1);
    // The order one second before midnight has the highest number, 40, but belongs to the day
    // before. From midnight on the highest is 7, so the next is 8.
    for (auto [id, when, queue] : {std::tuple{"y", midnight - 1000, 40}, {"a", midnight + 10, 3},
                 {"b", midnight + 20, 7}}) {
        auto o = sale(q(id), when, 1);
        o.queueNo = queue;
        db->orders().saveSale(o);
    }
    // A sale without a queue number does not disturb the search for the highest one. The other
    // shop has no orders and starts at 1.
    db->orders().saveSale(sale(q("none"), midnight + 30, 1));
    EXPECT_EQ(db->orders().nextDailyQueueNo(q("s1"), midnight), 8);
    EXPECT_EQ(db->orders().nextDailyQueueNo(q("s2"), midnight), 1);
}

// The day's next number, read from hours the triggers keep, is the highest of every order
// from the start on, whatever wrote, moved, renumbered or removed the rows, and whatever kind
// of value they hold; also in a file that gains the hours when it opens.
TEST_F(OrdersTest, DailyQueueNumberIsTheHighestOfTheOrdersFromTheStartWhateverWroteThem)
{
    const qint64 midnight = 1735664400000; // 2025-01-01 00:00 in Vientiane
    constexpr qint64 hour = 3600000;
    // States the rule as one plain query over the orders, without the kept hours. With no number
    // from the start on, the answer is 1.
    auto expected = [&](const QString &shop, qint64 start) {
        base::Statement st(db->database().handle(),
                "SELECT MAX(queue_no) FROM orders WHERE shop_id = ? AND date_ms >= ?"
                " AND queue_no IS NOT NULL");
        st.bindAll(shop, start);
        return st.step() && !st.isNull(0) ? st.int64(0) + 1 : qint64(1);
    };
    // The midnight used is a whole number of hours since 1970, 482129 of them, so it lies on the
    // edge of a kept hour. The starts fall on such edges, a millisecond to either side, and inside
    // an hour, where part of the hour must be left out. Zero, a negative start and the largest
    // qint64 test the arithmetic at its ends.
    const qint64 starts[] = {midnight, midnight - hour / 2, midnight + 1, midnight - 1,
            midnight + hour, midnight + 45 * 60000, midnight - 2 * hour - 15 * 60000, 0, -5,
            hour, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 7};
    // Compares both shops at each of the twelve starts, so a change that was put into the wrong
    // hour or shop shows at one of them.
    auto checkAll = [&](const char *after) {
        for (const QString &shop : {q("s1"), q("s2")}) {
            for (const qint64 start : starts)
                EXPECT_EQ(db->orders().nextDailyQueueNo(shop, start), expected(shop, start))
                        << after << ", " << shop.toStdString() << " from " << start;
        }
    };
    auto exec = [&](const std::string &sql) { db->database().exec(sql.c_str()); };

    // A fixed seed, so that a failure can be repeated with the same orders and changes.
    std::mt19937 pick(7);
    // Both ends are included: within(1, 60) takes a remainder from 0 to 59 and adds 1.
    auto within = [&](qint64 lo, qint64 hi) {
        return lo + qint64(pick() % quint64(hi - lo + 1));
    };
    // Runs on through the rounds, so the ids stay unique and later changes can also hit orders
    // from earlier rounds.
    int n = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 40; ++i) {
            const QString id = QStringLiteral("o%1").arg(++n);
            // Spreads the orders over three hours to either side of midnight, so several hours
            // hold numbers and most starts cut through the middle of them.
            auto o = sale(id, midnight + within(-3 * hour, 3 * hour), 1);
            o.shopId = pick() % 4 == 0 ? q("s2") : q("s1");
            // About one order in five has no number, so hours arise whose orders do not all count.
            if (pick() % 5 != 0)
                o.queueNo = within(1, 60);
            db->orders().saveSale(o);
        }
        // Rows of other kinds, as any writer may leave them: a time with a fraction, as text,
        // before 1970, on an hour's first and last millisecond; a number as a fraction or text.
        for (const std::string &values : {
                     "('r" + std::to_string(round) + "', 's1', 70, " + std::to_string(midnight + 5) + ".5",
                     "('t" + std::to_string(round) + "', 's1', 65, '2025-01-01'",
                     "('b" + std::to_string(round) + "', 's1', 66, -3",
                     "('e" + std::to_string(round) + "', 's2', 61.5, " + std::to_string(midnight),
                     "('l" + std::to_string(round) + "', 's2', 62, " + std::to_string(midnight - 1),
                     "('x" + std::to_string(round) + "', 's2', 'A7', "
                             + std::to_string(midnight + hour)}) {
            // Inserted past the store with plain SQL, so here the triggers alone keep the hours
            // right. About half of the rows are left out at random, which varies the mix from
            // round to round.
            if (pick() % 2 == 0)
                exec("INSERT INTO orders (id, shop_id, queue_no, date_ms, raw_json, created_ms) VALUES "
                        + values + ", '{}', 0)");
        }
        checkAll("inserts");
        // Moved, renumbered, moved to the other shop, removed, given no number.
        for (int i = 0; i < 25; ++i) {
            // The id may belong to an order that was removed earlier. The SQL statements then
            // simply change no row.
            const std::string id = "o" + std::to_string(within(1, n));
            switch (pick() % 6) {
            case 0:
                exec("UPDATE orders SET date_ms = date_ms + " + std::to_string(within(-hour, hour))
                        + " WHERE id = '" + id + "'");
                break;
            case 1:
                exec("UPDATE orders SET queue_no = " + std::to_string(within(1, 90)) + " WHERE id = '" + id + "'");
                break;
            case 2: exec("UPDATE orders SET shop_id = 's2' WHERE id = '" + id + "'"); break;
            case 3: exec("DELETE FROM orders WHERE id = '" + id + "'"); break;
            case 4: exec("UPDATE orders SET queue_no = NULL WHERE id = '" + id + "'"); break;
            default:
                // updateOrderFields throws for an order that is gone or has moved to the other
                // shop, so it is asked first whether the order is there.
                if (db->orders().orderExists(q("s1"), QString::fromStdString(id)))
                    db->orders().updateOrderFields(q("s1"), QString::fromStdString(id),
                            Json{{"queueNumber", within(1, 90)}, {"dateMs", midnight + within(-hour, hour)}});
                break;
            }
        }
        // SQLite ranks text above any number, so an order whose time is text lies after every
        // start and counts from all of them.
        exec("UPDATE orders SET date_ms = 'late' WHERE id = 'o" + std::to_string(within(1, n)) + "'");
        checkAll("changes");
    }

    // A file from before the hours: they are put together from its orders when it opens.
    exec("DROP TRIGGER tr_queue_hours_insert; DROP TRIGGER tr_queue_hours_delete;"
         " DROP TRIGGER tr_queue_hours_update_old; DROP TRIGGER tr_queue_hours_update_new;"
         " DROP INDEX ix_orders_queue_unhourly; DROP TABLE order_queue_hours;"
         " UPDATE meta SET v = '9' WHERE k = 'schema_version'");
    // Done while the triggers and the table are gone. Numbers carried over from before would now
    // be too low for the second shop, so the right answer can come only from the orders
    // themselves.
    exec("UPDATE orders SET queue_no = queue_no + 100 WHERE shop_id = 's2'");
    reopen();
    checkAll("reopened");
    auto o = sale(q("after"), midnight + 10, 1);
    // Higher than any number the first shop has by then, so the answer from midnight must become
    // 501. This shows that the triggers work again after the upgrade.
    o.queueNo = 500;
    db->orders().saveSale(o);
    checkAll("a sale after reopening");

    // Each start is a bound value: the read is planned once, not again at every start.
    int kept = 0;
    // Goes through the statements prepared on the reopened connection to find the one that reads
    // the hours.
    for (sqlite3_stmt *st = sqlite3_next_stmt(db->database().handle(), nullptr); st;
            st = sqlite3_next_stmt(db->database().handle(), st)) {
        if (std::string(sqlite3_sql(st)).find("FROM order_queue_hours") == std::string::npos)
            continue;
        ++kept;
        EXPECT_EQ(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0), 0);
    }
    // Exactly one: the many different starts share a single statement, and the loop above did find
    // it.
    EXPECT_EQ(kept, 1);
}

TEST_F(OrdersTest, OrdersRawFiltersSortsAndPages)
{
    bulk([&] {
        // Three orders of this shop share the time 200, so the id has to settle their order. The
        // sale of the other shop at the same time must not appear in the lists.
        for (auto [id, when, status] : {std::tuple{"A", 100, "paid"}, {"B", 200, "paid"},
                     {"C", 200, "pending"}, {"A2", 200, "paid"}, {"D", 300, "voided"}}) {
            auto o = sale(q(id), when, 1);
            o.status = q(status);
            db->orders().saveSale(o);
        }
        db->orders().saveSale(sale(q("X"), 200, 1, q("s2")));
    });
    auto ids = [&](const OrderFilter &f) {
        QStringList out;
        for (const Json &r : db->orders().ordersRaw(q("s1"), f))
            out << QString::fromStdString(r["id"].get<std::string>());
        return out;
    };
    // Without a filter the newest come first, and orders of the same time run by id from high to
    // low: C, B, A2.
    EXPECT_EQ(ids({}), (QStringList{q("D"), q("C"), q("B"), q("A2"), q("A")}));

    OrderFilter after;
    // A position is a time and an id together, so a page can end in the middle of orders with
    // equal times. After B at 200, A2 is still to come.
    after.after = local_core::OrderPosition{200, q("B"), false};
    EXPECT_EQ(ids(after), (QStringList{q("A2"), q("A")}));
    after.after->inclusive = true;
    EXPECT_EQ(ids(after), (QStringList{q("B"), q("A2"), q("A")}));
    // Going upwards, the same position leaves what lies above it: C, at the same time with a
    // higher id, and then D.
    after.ascending = true;
    after.after->inclusive = false;
    EXPECT_EQ(ids(after), (QStringList{q("C"), q("D")}));

    OrderFilter ops;
    // The third entry has an operator the filter does not know and changes nothing. The other two
    // keep the times from 200 up to but not including 300.
    ops.dateOps = {{q(">="), 200}, {q("<"), 300}, {q("~"), 0}};
    ops.status = q("paid");
    ops.limit = 1;
    EXPECT_EQ(ids(ops), QStringList{q("B")});
    // A negative limit means no limit.
    ops.limit = -1;
    EXPECT_EQ(ids(ops), (QStringList{q("B"), q("A2")}));

    OrderFilter range;
    // Both ends belong to the range, so equal bounds still find the three orders at 200.
    range.fromMs = 200;
    range.toMs = 200;
    range.ascending = true;
    EXPECT_EQ(ids(range), (QStringList{q("A2"), q("B"), q("C")}));
    EXPECT_EQ(db->orders().ordersRaw(q("s1"), range).front().size(), 13u); // every column

    const auto pending = db->orders().pendingOrders(q("s1"));
    ASSERT_EQ(pending.size(), 1u);
    // The list of pending orders has a short row of six columns, without the stored map.
    EXPECT_EQ(keys(pending[0]),
            (QStringList{q("id"), q("queue_no"), q("date_ms"), q("final_amount"), q("status"),
                    q("synced")}));
}

TEST_F(OrdersTest, PendingOrdersStopAt300OldestFirst)
{
    bulk([&] {
        // One order more than the limit. The oldest come first, so the one left out is the newest,
        // o300.
        for (int i = 0; i < 301; ++i) {
            auto o = sale(QStringLiteral("o%1").arg(i), 1000 + i, 0);
            o.status = q("pending");
            db->orders().saveSale(o);
        }
    });
    const auto pending = db->orders().pendingOrders(q("s1"));
    ASSERT_EQ(pending.size(), 300u);
    EXPECT_EQ(pending.front()["id"], "o0");
    EXPECT_EQ(pending.back()["id"], "o299");
}

class ReportsTest : public OrdersTest
{
protected:
    // Saves an order whose status, amount and map are given directly. The amount is independent of
    // the lines, so reports on orders and reports on lines can be told apart.
    void add(const char *id, qint64 when, const char *status, double amount, Json raw,
            std::vector<std::tuple<const char *, const char *, double, double>> lines = {})
    {
        local_core::LocalOrder o;
        o.id = q(id);
        o.shopId = q("s1");
        o.dateMs = when;
        o.status = q(status);
        o.finalAmount = amount;
        o.raw = std::move(raw);
        for (auto [product, name, qty, price] : lines) {
            local_core::LocalOrderItem item;
            // A null product makes an open item, a line that has a name but no product id.
            if (product)
                item.productId = q(product);
            item.name = q(name);
            item.qty = qty;
            item.price = price;
            // Half the price as cost gives the order's cost from its lines: for two at 3000 and
            // one at 4000 it is 2 * 1500 + 2000 = 5000.
            item.cost = price / 2;
            o.cost += qty * item.cost;
            o.items.push_back(item);
        }
        db->orders().saveSale(o);
    }
};

TEST_F(ReportsTest, SummaryOfOnlyVoidedBills)
{
    add("v1", 100, "voided", 5000, Json::object());
    add("v2", 150, "voided", 7000, Json::object());
    add("out", 500, "paid", 9000, Json::object());
    // The bounds are the times of the two voided orders, and both are counted, so the range
    // includes its ends. The paid order at 500 lies outside.
    const Json s = db->reports().summary(q("s1"), 100, 150);
    // With no bill to divide by, the average is 0. Voided orders are left out of the bills but
    // still count as unsynced.
    EXPECT_EQ(s,
            (Json{{"bills", 0}, {"sales", 0.0}, {"cost", 0.0}, {"voided", 2}, {"unsynced", 2},
                    {"profit", 0.0}, {"avgBill", 0.0}}));
}

TEST_F(ReportsTest, ReportsGroupByCashierAndSkipUnpaidOrders)
{
    const Json ann = {{"cashierId", "u1"}, {"cashierName", "Ann"}, {"discount", 500}};
    bulk([&] {
        add("o1", 100, "paid", 10000, ann, {{"p1", "Tea", 2, 3000}, {"p2", "Cake", 1, 4000}});
        add("o2", 200, "paid", 6000,
                {{"cashierId", "u1"}, {"cashierName", "Ann B."}, {"discount", 1000.5}},
                {{"p1", "Tea", 2, 3000}});
        add("o3", 300, "voided", 2000, ann, {{"p1", "Tea", 1, 2000}});
        // The pending and awaiting orders have very large amounts, so one that slipped into a
        // cashier's figures would be easy to see.
        add("o4", 400, "pending", 99999, ann, {{"p1", "Tea", 9, 9999}});
        add("o5", 450, "awaiting", 88888, ann);
        add("o6", 500, "paid", 4000, {{"cashierName", "Bo"}},
                {{nullptr, "Open item", 1, 1500}, {"p3", "Soup", 1, 2500}});
        add("o7", 600, "paid", 1000, Json::object());
        add("late", 99000, "paid", 1, {{"cashierId", "u1"}, {"cashierName", "Ann C."}});
    });

    const Json s = db->reports().summary(q("s1"), 100, 600);
    EXPECT_EQ(s["bills"], 6); // pending and awaiting count as bills here
    EXPECT_EQ(s["voided"], 1);
    EXPECT_DOUBLE_EQ(s["sales"].get<double>(), 10000 + 6000 + 99999 + 88888 + 4000 + 1000);

    // Cashiers are grouped by id when there is one, otherwise by name, and listed from the highest
    // sales down. An order with neither falls into a group with an empty name.
    const auto cashiers = db->reports().salesByCashier(q("s1"), 100, 600);
    ASSERT_EQ(cashiers.size(), 3u);
    // The bills are o1 and o2: 10000 + 6000 in sales and 500 + 1000.5 in discounts, so 8000 on
    // average. The voided o3 has its own two columns and its discount is not added. The name comes
    // from the cashier's latest order, although that one lies outside the range.
    EXPECT_EQ(cashiers[0],
            (Json{{"cashier", "id:u1"}, {"name", "Ann C."}, {"bills", 2}, {"sales", 16000.0},
                    {"discount", 1500.5}, {"voided", 1}, {"voidedAmount", 2000.0},
                    {"avgBill", 8000.0}}));
    EXPECT_EQ(cashiers[1]["cashier"], "name:Bo");
    EXPECT_EQ(cashiers[2]["cashier"], "name:");
    EXPECT_EQ(cashiers[2]["name"], "");

    // Adds up the lines by cashier and product. Tea is 2 + 2 from the two paid orders; the voided
    // and the pending one add nothing. Within a cashier the highest revenue comes first.
    const auto items = db->reports().itemsByCashier(q("s1"), 100, 600);
    QStringList lines;
    for (const Json &i : items)
        lines << QStringLiteral("%1/%2/%3/%4")
                         .arg(QString::fromStdString(i["cashier"].get<std::string>()),
                                 QString::fromStdString(i["name"].get<std::string>()))
                         .arg(i["qty"].get<double>())
                         .arg(i["revenue"].get<double>());
    EXPECT_EQ(lines,
            (QStringList{q("id:u1/Tea/4/12000"), q("id:u1/Cake/1/4000"), q("name:Bo/Soup/1/2500"),
                    q("name:Bo/Open item/1/1500")}));

    QStringList values;
    // Gives the value of each product within each paid order. The open item appears with an empty
    // product id, and o7, which has no lines, still gives one row with the value 0.
    for (const Json &v : db->reports().orderProductValues(q("s1"), 100, 600))
        values << QStringLiteral("%1:%2=%3")
                          .arg(QString::fromStdString(v["order_id"].get<std::string>()),
                                  QString::fromStdString(v["product_id"].get<std::string>()))
                          .arg(v["value"].get<double>());
    // The order of the rows is not part of what is checked, so they are sorted before the
    // comparison.
    values.sort();
    EXPECT_EQ(values,
            (QStringList{q("o1:p1=6000"), q("o1:p2=4000"), q("o2:p1=6000"), q("o6:=1500"),
                    q("o6:p3=2500"), q("o7:=0")}));
}

TEST_F(ReportsTest, UndecodableOrderJsonDoesNotBreakReports)
{
    add("o1", 100, "paid", 5000, {{"cashierName", "Ann"}}, {{"p1", "Tea", 1, 5000}});
    add("o2", 110, "paid", 3000, {{"cashierName", "Ann"}}, {{"p1", "Tea", 1, 3000}});
    // With its map unreadable, the order no longer has a cashier. Its amounts come from the
    // columns, so it still counts, now under the empty name.
    db->database().exec("UPDATE orders SET raw_json = 'not json' WHERE id = 'o2'");
    const auto cashiers = db->reports().salesByCashier(q("s1"), 0, 1000);
    ASSERT_EQ(cashiers.size(), 2u);
    EXPECT_EQ(cashiers[0]["name"], "Ann");
    EXPECT_EQ(cashiers[1]["cashier"], "name:");
    // The two orders sold the same product, but under two cashiers by now, so there are two item
    // rows.
    EXPECT_EQ(db->reports().itemsByCashier(q("s1"), 0, 1000).size(), 2u);
}

} // namespace

namespace {

TEST_F(OrdersTest, PulledOrderOfAnotherShopNeverReplacesOrDeletesALocalOne)
{
    db->orders().saveSale(sale(q("INV-1"), 5000, 3, q("s1")));
    db->outbox().outboxDone(db->outbox().outboxTake(10).front()); // synced: no job holds it back
    // Amount and number of lines differ from the local order, so a replacement would show in
    // either check below.
    const Json foreign = Json::parse(R"({"finalAmount": 99.0, "items": [{"name": "X", "qty": 1}]})");

    // The order id alone matches the local row, so the shop has to be compared as well. Both calls
    // return false to say that nothing was applied.
    EXPECT_FALSE(db->pulls().applyRemoteOrder(q("INV-1"), q("s2"), std::nullopt, 7000, foreign));
    EXPECT_FALSE(db->pulls().applyRemoteOrderDelete(q("s2"), q("INV-1")));

    const Json row = *db->orders().orderById(q("INV-1"));
    EXPECT_EQ(row["shop_id"], "s1");
    EXPECT_EQ(row["final_amount"], 6000.0);
    EXPECT_EQ(scalar("SELECT count(*) FROM order_items WHERE order_id = 'INV-1'"), q("3"));
}

} // namespace
