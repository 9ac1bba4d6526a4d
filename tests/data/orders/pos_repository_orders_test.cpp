// Orders through the repository: sales from order maps, edits, deletes, reads and reports.

#include "base/prefs.h"
#include "core/common/report_range.h"
#include "core/staff/active_cashier.h"
#include "data/store/order_id_taken_error.h"
#include "local_core/savepoint.h"
#include "local_core/store_state_error.h"

#include <QDateTime>
#include <QTimeZone>

#include "data/repo_fixture.h"

namespace {

using namespace repotest;

// Returns the first job of the kind, or a null value when there is none, so a test with several
// such jobs sees only the earliest.
Json payloadOf(const std::vector<local_core::OutboxEntry> &jobs, const char *op)
{
    for (const auto &e : jobs)
        if (e.op == QLatin1String(op))
            return e.payload;
    return Json();
}

// Reads the tables with plain SQL, so that a fault in the repository's own reading cannot hide one
// in its writing.
class RepoOrders : public RepoTest
{
protected:
    // Lines of an order as stored: "product qty price cost" per line.
    QStringList storedLines(const char *orderId)
    {
        QStringList out;
        // A line without a product id is stored as NULL and shown as a dash here, which sets it
        // apart from an empty text.
        base::Statement st(store().database().handle(),
                "SELECT COALESCE(product_id, '-'), name, qty, price, cost FROM order_items"
                " WHERE order_id = ? ORDER BY line_no");
        st.bind(1, QString::fromLatin1(orderId));
        while (st.step())
            out << QStringLiteral("%1 '%2' %3 %4 %5")
                            .arg(st.text(0), st.text(1))
                            .arg(st.real(2))
                            .arg(st.real(3))
                            .arg(st.real(4));
        return out;
    }
    double storedCost(const char *orderId)
    {
        return scalar("SELECT cost FROM orders WHERE id = ?", QString::fromLatin1(orderId))
                .toDouble();
    }
    qint64 storedDate(const char *orderId)
    {
        return scalar("SELECT date_ms FROM orders WHERE id = ?", QString::fromLatin1(orderId))
                .toLongLong();
    }
};

TEST_F(RepoOrders, SavesASaleWithUnitPricesAndPackCosts)
{
    // Each line gives product, quantity, line total, cost per piece and pack size. The store keeps
    // unit figures instead: 30000 / 2 = 15000 as price and 4000 x 6 = 24000 as cost of one pack.
    Json m = orderMap("INV-1", {{"p1", 2, 30000, 4000, 6}, {"p2", 4, 10000, 1000, 1}}, 40000);
    // A fractional queue number is cut, not rounded: 7.9 is read back as 7.
    m["queueNumber"] = 7.9;
    m["shiftId"] = "sh1";
    m["orderType"] = "Takeaway";
    m["dateMs"] = 1735700000000;
    shop->orders().saveOrderMap(m);

    EXPECT_EQ(storedLines("INV-1"),
            (QStringList{QStringLiteral("p1 'N-p1' 2 15000 24000"),
                    QStringLiteral("p2 'N-p2' 4 2500 1000")}));
    // Quantities multiply the pack cost: 2 x 24000 + 4 x 1000 = 52000.
    EXPECT_DOUBLE_EQ(storedCost("INV-1"), 2 * 24000 + 4 * 1000);
    const Json doc = *shop->orders().orderDoc(QStringLiteral("INV-1"));
    EXPECT_EQ(doc["queueNumber"], 7);
    EXPECT_EQ(doc["dateMs"], 1735700000000);
    EXPECT_EQ(doc["status"], "completed");
    EXPECT_EQ(doc["shiftId"], "sh1");
    EXPECT_EQ(doc["paymentMethod"], "Cash");
    EXPECT_EQ(doc["synced"], 0);
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("order_create INV-1")});
    // One save counts as one call on the driver, however many lines it writes.
    EXPECT_EQ(driver->calls, 1);
}

TEST_F(RepoOrders, ReadsLooseMapsByTheirRules)
{
    Json m = Json::object();
    // Three entries, two stored lines. The text is skipped. Quantity 0 is kept with price 0, as
    // there is nothing to divide by. A missing quantity counts as 1, so 3000 becomes the unit
    // price, and the numeric id 42 turns into text.
    m["items"] = Json::array({"not a line", Json{{"quantity", 0}, {"totalPrice", 5000}},
            Json{{"product", {{"id", 42}}}, {"totalPrice", 3000}}});
    shop->orders().saveOrderMap(m);
    const auto orders = shop->orders().orderDocs();
    ASSERT_EQ(orders.size(), 1u);
    const QString id = QString::fromStdString(orders[0]["id"].get<std::string>());
    // A map without an id gets a fresh one with this prefix.
    EXPECT_TRUE(id.startsWith(QStringLiteral("POS-"))) << id.toStdString();
    EXPECT_EQ(orders[0]["status"], "completed");
    EXPECT_EQ(orders[0]["paymentMethod"], "");
    EXPECT_EQ(orders[0]["dateMs"], clock.nowMs());
    EXPECT_EQ(storedLines(id.toLatin1().constData()),
            (QStringList{QStringLiteral("- '' 0 0 0"), QStringLiteral("42 '' 1 3000 0")}));

    Json empty = orderMap("INV-2", {}, 0);
    // Only a missing status becomes "completed"; an empty one was given on purpose and stays
    // empty.
    empty["status"] = "";
    shop->orders().saveOrderMap(empty);
    EXPECT_EQ((*shop->orders().orderDoc(QStringLiteral("INV-2")))["status"], "");
}

// A readable dateMs wins, then date, then the clock. The column and the returned document must
// agree on the result, since reports use the column while screens read the document.
TEST_F(RepoOrders, ReadsTheSaleTimeFromEveryForm)
{
    // The text has no zone and is read as local time. The case with 05:00Z equals it only where
    // local time is seven hours ahead of UTC.
    const qint64 noon = QDateTime::fromString(QStringLiteral("2025-03-01T12:00:00"), Qt::ISODate)
                                .toMSecsSinceEpoch();
    const struct
    {
        const char *name;
        Json dateMs;
        Json date;
        qint64 expected;
    } cases[] = {
            {"number", Json(noon), Json(), noon},
            {"real number", Json(double(noon) + 0.75), Json(), noon},
            {"stored timestamp", Json{{"__ts", noon}}, Json(), noon},
            {"local text", Json("2025-03-01T12:00:00"), Json(), noon},
            {"text with zone", Json("2025-03-01T05:00:00Z"), Json(), noon},
            {"unreadable falls back to date", Json("soon"), Json("2025-03-01T12:00:00.000"), noon},
            {"date alone", Json(), Json{{"__ts", noon}}, noon},
            {"nothing readable is now", Json(true), Json("later"), 1735689600000},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "T-" + std::to_string(++n);
        Json m = orderMap(id.c_str(), {}, 0);
        // Null in the table means the key is left out, so a case tests a missing key and not a
        // null value.
        if (!c.dateMs.is_null())
            m["dateMs"] = c.dateMs;
        if (!c.date.is_null())
            m["date"] = c.date;
        shop->orders().saveOrderMap(m);
        EXPECT_EQ(storedDate(id.c_str()), c.expected);
        EXPECT_EQ((*shop->orders().orderDoc(QString::fromStdString(id)))["dateMs"], c.expected);
    }
}

TEST_F(RepoOrders, WrongKindsFailBeforeAnythingIsWritten)
{
    // Starts from a valid line and replaces whole keys, so a case has exactly one fault. A patch
    // of the product must repeat its id, because the old product object is not merged.
    const auto line = [](Json patch) {
        Json l = {{"product", {{"id", "p1"}, {"cost", 10}}}, {"quantity", 1}, {"totalPrice", 5},
                {"unitQty", 1}};
        for (auto it = patch.begin(); it != patch.end(); ++it)
            l[it.key()] = it.value();
        return Json{{"id", "BAD"}, {"items", Json::array({l})}};
    };
    const struct
    {
        const char *name;
        Json map;
    } cases[] = {
            {"queue number text", Json{{"id", "BAD"}, {"queueNumber", "5"}}},
            {"final amount text", Json{{"id", "BAD"}, {"finalAmount", "12000"}}},
            {"items a map", Json{{"id", "BAD"}, {"items", Json::object()}}},
            {"product a text", line(Json{{"product", "p1"}})},
            {"quantity text", line(Json{{"quantity", "2"}})},
            {"total text", line(Json{{"totalPrice", "5"}})},
            {"unit qty text", line(Json{{"unitQty", "6"}})},
            {"cost text", line(Json{{"product", {{"id", "p1"}, {"cost", "10"}}}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(shop->orders().saveOrderMap(c.map), base::DecodeError);
    }
    // Everything is decoded before the first write, so a bad map leaves no order, no job and no
    // call on the driver.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders"), QStringLiteral("0"));
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(driver->calls, 0);

    // An edit with a wrong kind leaves the stored order as it was.
    shop->orders().saveOrderMap(orderMap("INV-1", {{"p1", 1, 5000, 1000, 1}}, 5000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the faulty map the stored id, which sends it down the update path instead of the
        // create path.
        Json edit = c.map;
        edit["id"] = "INV-1";
        EXPECT_THROW(shop->orders().saveOrderMap(edit), base::DecodeError);
        Json fields = c.map;
        // updateOrder takes the id as its own argument, so the fields are passed without one.
        fields.erase("id");
        EXPECT_THROW(
                shop->orders().updateOrder(QStringLiteral("INV-1"), fields), base::DecodeError);
    }
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("order_create INV-1")});
    EXPECT_EQ(storedLines("INV-1"), QStringList{QStringLiteral("p1 'N-p1' 1 5000 1000")});
}

TEST_F(RepoOrders, SavingAStoredIdUpdatesItAndKeepsItsTime)
{
    Json m = orderMap("INV-1", {{"p1", 1, 5000, 1000, 1}}, 5000);
    m["dateMs"] = 1735690000000;
    m["tableName"] = "T3";
    shop->orders().saveOrderMap(m);
    // Clears the waiting create, so that the edit below shows up as a single order_update.
    pushCreates();
    clock.advance(3600000);

    // Saved again without a time and with other lines: the bill keeps its time of sale and
    // its lines, cost and job follow the edit.
    Json edit = orderMap("INV-1", {{"p1", 3, 15000, 1000, 1}, {"p9", 1, 2000, 500, 2}}, 17000);
    edit["status"] = "voided";
    shop->orders().saveOrderMap(edit);

    // The clock has moved on by an hour, so falling back to the current time would be caught here.
    EXPECT_EQ(storedDate("INV-1"), 1735690000000);
    EXPECT_EQ(storedLines("INV-1"),
            (QStringList{QStringLiteral("p1 'N-p1' 3 5000 1000"),
                    QStringLiteral("p9 'N-p9' 1 2000 1000")}));
    EXPECT_DOUBLE_EQ(storedCost("INV-1"), 4000);
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("order_update INV-1")});
    const Json payload = payloadOf(entries(), "order_update");
    EXPECT_EQ(payload["status"], "voided");
    EXPECT_EQ(payload["cost"], 4000.0);
    ASSERT_EQ(payload["items"].size(), 2u);
    EXPECT_EQ(payload["items"][1]["productId"], "p9");
    // The payload carries the stored time although the edit had none; otherwise the receiver would
    // get a bill without its time of sale.
    EXPECT_EQ(payload["raw"]["dateMs"], 1735690000000);
    EXPECT_EQ(payload["raw"]["tableName"], "T3") << "keys the map left out keep their values";

    const Json doc = *shop->orders().orderDoc(QStringLiteral("INV-1"));
    EXPECT_EQ(doc["status"], "voided");
    // The edit does not set the mark back to 0; the waiting order_update job is what tells that
    // something is still to be sent.
    EXPECT_EQ(doc["synced"], 1);
}

// No items key means "leave the lines alone". The amount changes to 9000 while the unit price
// stays 5000 and the cost stays 2 x 1000.
TEST_F(RepoOrders, ResavingWithoutItemsKeepsTheLines)
{
    shop->orders().saveOrderMap(orderMap("INV-1", {{"p1", 2, 10000, 1000, 1}}, 10000));
    shop->orders().saveOrderMap(
            Json{{"id", "INV-1"}, {"dateMs", 1735700000000}, {"finalAmount", 9000}});
    EXPECT_EQ(storedLines("INV-1"), QStringList{QStringLiteral("p1 'N-p1' 2 5000 1000")});
    EXPECT_DOUBLE_EQ(storedCost("INV-1"), 2000);
    EXPECT_EQ(storedDate("INV-1"), 1735700000000);
    EXPECT_EQ((*shop->orders().orderDoc(QStringLiteral("INV-1")))["finalAmount"], 9000.0);
    // The create has not been sent yet, and the update is queued behind it as a job of its own.
    EXPECT_EQ(jobs(),
            (QStringList{
                    QStringLiteral("order_create INV-1"), QStringLiteral("order_update INV-1")}));
}

TEST_F(RepoOrders, UpdateOrderMergesFieldsAndFollowsEditedLines)
{
    Json m = orderMap("INV-1", {{"p1", 1, 5000, 1000, 1}}, 5000);
    m["status"] = "pending";
    shop->orders().saveOrderMap(m);
    pushCreates();

    // A table bill gets another round: the lines, the cost and the reports follow.
    const Json items =
            orderMap(nullptr, {{"p1", 1, 5000, 1000, 1}, {"p2", 2, 8000, 1500, 1}}, 0)["items"];
    // updateOrder changes only the fields it is given. New items replace the stored lines and
    // bring a new cost with them: 1 x 1000 + 2 x 1500 = 4000.
    shop->orders().updateOrder(QStringLiteral("INV-1"),
            Json{{"items", items}, {"finalAmount", 13000}, {"status", "completed"},
                    {"dateMs", Json{{"__ts", 1735692000000}}}});
    EXPECT_EQ(storedLines("INV-1"),
            (QStringList{QStringLiteral("p1 'N-p1' 1 5000 1000"),
                    QStringLiteral("p2 'N-p2' 2 4000 1500")}));
    EXPECT_DOUBLE_EQ(storedCost("INV-1"), 4000);
    EXPECT_EQ(storedDate("INV-1"), 1735692000000) << "a facade timestamp is stored as ms";
    // The range encloses the new time of sale, so the summary finds the bill only if the date
    // column moved with the edit.
    const Json summary =
            shop->reports().summary(core::ReportRange::fromEpochMs(1735690000000, 1735699999999));
    EXPECT_EQ(summary["sales"], 13000.0);
    EXPECT_EQ(summary["cost"], 4000.0);
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("order_update INV-1")});
    EXPECT_EQ(payloadOf(entries(), "order_update")["cost"], 4000.0);

    // A second change before the first is sent goes into the waiting job, so there is still one
    // job and it carries the latest status.
    shop->orders().updateOrder(QStringLiteral("INV-1"), Json{{"status", "voided"}});
    EXPECT_EQ(storedLines("INV-1").size(), 2);
    EXPECT_EQ(payloadOf(entries(), "order_update")["status"], "voided");
    EXPECT_EQ(jobs().size(), 1);

    // Unlike saveOrderMap, which creates a missing order, updateOrder insists that the order is
    // there.
    EXPECT_THROW(shop->orders().updateOrder(QStringLiteral("NOPE"), Json{{"status", "voided"}}),
            local_core::StoreStateError);
}

// Both shops live in one store and share the space of order ids. Writing over or deleting a
// foreign id is refused as taken, while updates and reads treat it as not there, so no shop can
// see or change another's bill.
TEST_F(RepoOrders, AnotherShopsOrderIdIsNeverTouched)
{
    data::PosRepository &other = device->forShop(QStringLiteral("s2"));
    shop->orders().saveOrderMap(orderMap("INV-9", {{"p1", 1, 5000, 1000, 1}}, 5000));
    const QStringList before = jobs();
    // Starts the count again, so the 0 below covers the refused calls only.
    driver->calls = 0;

    EXPECT_THROW(other.orders().saveOrderMap(orderMap("INV-9", {{"x", 9, 9, 9, 9}}, 1)),
            data::OrderIdTakenError);
    EXPECT_THROW(other.orders().deleteOrder(QStringLiteral("INV-9")), data::OrderIdTakenError);
    EXPECT_THROW(other.orders().updateOrder(QStringLiteral("INV-9"), Json{{"status", "voided"}}),
            local_core::StoreStateError);
    EXPECT_FALSE(other.orders().orderDoc(QStringLiteral("INV-9")).has_value());
    EXPECT_FALSE(other.orders().orderExists(QStringLiteral("INV-9")));
    EXPECT_TRUE(shop->orders().orderExists(QStringLiteral("INV-9")));

    EXPECT_EQ(jobs(), before);
    EXPECT_EQ(driver->calls, 0);
    EXPECT_EQ(storedLines("INV-9"), QStringList{QStringLiteral("p1 'N-p1' 1 5000 1000")});
    EXPECT_EQ((*shop->orders().orderDoc(QStringLiteral("INV-9")))["status"], "completed");
}

TEST_F(RepoOrders, DeletingLeavesAJobOnlyForOrdersTheServerSaw)
{
    shop->orders().saveOrderMap(orderMap("INV-1", {{"p1", 1, 5000, 1000, 1}}, 5000));
    shop->orders().saveOrderMap(orderMap("INV-2", {{"p1", 1, 5000, 1000, 1}}, 5000));
    // INV-1 and INV-2 now count as sent, while INV-3 is saved later and its create is still
    // waiting.
    pushCreates();
    shop->orders().saveOrderMap(orderMap("INV-3", {{"p1", 1, 5000, 1000, 1}}, 5000));
    shop->orders().updateOrder(QStringLiteral("INV-2"), Json{{"status", "voided"}});
    driver->calls = 0;

    shop->orders().deleteOrder(QStringLiteral("INV-3"));
    shop->orders().deleteOrder(QStringLiteral("INV-2"));
    // Deleting INV-3 simply drops its waiting create, because the server never knew it. For INV-2
    // the delete takes the place of the waiting update.
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("order_delete INV-2")});
    // Both deletes call the driver, also the one that leaves no job behind.
    EXPECT_EQ(driver->calls, 2);
    // The one line left belongs to INV-1; the lines of deleted orders must go with them.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_items"), QStringLiteral("1"));
    // Reads 0 although a delete job still waits, so this is not a count of outbox jobs.
    EXPECT_EQ(shop->pending(), 0);
}

TEST_F(RepoOrders, DeletingAPaidBillIsAudited)
{
    // The cashier and the shop have to be set before the first delete, since the audit entry is
    // made during the call.
    auditCashier.signIn(QStringLiteral("Noy"), QStringLiteral("Cashier"), QStringLiteral("u7"));
    audit.configure([] { return QString(); }, [] { return QStringLiteral("s1"); },
            [] { return std::nullopt; });

    Json paid = orderMap("INV-1", {}, 25000);
    paid["queueNumber"] = 12;
    shop->orders().saveOrderMap(paid);
    shop->orders().saveOrderMap(orderMap("INV-2", {}, 8000));
    Json unpaid = orderMap("INV-3", {}, 5000);
    // An unpaid bill is deleted without a trace in the audit, which is why three deletes give two
    // entries.
    unpaid["status"] = "pending";
    shop->orders().saveOrderMap(unpaid);

    shop->orders().deleteOrder(QStringLiteral("INV-1"));
    shop->orders().deleteOrder(QStringLiteral("INV-2"));
    shop->orders().deleteOrder(QStringLiteral("INV-3"));
    const Json entries = audit.pending();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["action"], "delete");
    EXPECT_EQ(entries[0]["kind"], "order");
    EXPECT_EQ(entries[0]["target_id"], "INV-1");
    // The bill is named by its queue number when it has one; INV-2 has none and goes by its id.
    EXPECT_EQ(entries[0]["target_name"], q("ບິນ #12"));
    EXPECT_EQ(entries[0]["changes"][0]["from"], "25,000");
    EXPECT_EQ(entries[0]["changes"][0]["to"], q("ລຶບອອກ"));
    EXPECT_EQ(entries[1]["target_name"], q("ບິນ INV-2"));
}

// Reads lay the table's columns over the JSON kept with the order. Each step below takes away one
// more source to show what stands in for it.
TEST_F(RepoOrders, OrderMapsLayColumnsOverTheStoredJson)
{
    Json m = orderMap("INV-1", {}, 5000);
    m["shiftId"] = "sh1";
    // An explicit null must read back as empty text, so that callers never meet a null there.
    m["orderType"] = nullptr;
    m["cashierName"] = "Noy";
    m["created"] = Json{{"__ts", 1735690000000}};
    shop->orders().saveOrderMap(m);
    Json doc = *shop->orders().orderDoc(QStringLiteral("INV-1"));
    EXPECT_EQ(doc["orderType"], "") << "no column and no value read as empty";
    EXPECT_EQ(doc["cashierName"], "Noy");
    EXPECT_EQ(doc["created"], (Json{{"__ts", 1735690000000}}));

    // The shift column missing: the stored JSON's value stands in.
    exec("UPDATE orders SET shift_id = NULL");
    EXPECT_EQ((*shop->orders().orderDoc(QStringLiteral("INV-1")))["shiftId"], "sh1");

    // Stored JSON that does not decode: the columns alone.
    exec("UPDATE orders SET raw_json = 'not json', shift_id = NULL");
    doc = *shop->orders().orderDoc(QStringLiteral("INV-1"));
    EXPECT_EQ(doc["id"], "INV-1");
    EXPECT_EQ(doc["finalAmount"], 5000.0);
    EXPECT_EQ(doc["paymentMethod"], "Cash");
    EXPECT_EQ(doc["shiftId"], "");
    EXPECT_FALSE(doc.contains("cashierName"));
}

TEST_F(RepoOrders, PendingBillsAreTheOldestThreeHundredNewestFirst)
{
    local_core::Savepoint batch(store().database()); // one commit instead of 301
    for (int i = 0; i < 301; ++i) {
        Json m = orderMap(("H-" + std::to_string(1000 + i)).c_str(), {}, 100);
        m["status"] = "pending";
        // One millisecond apart, so the order by time is never a tie.
        m["dateMs"] = 1735000000000 + i;
        shop->orders().saveOrderMap(m);
    }
    batch.release();
    Json done = orderMap("INV-1", {}, 100);
    // Neither this completed bill nor the pending one of the other shop may take one of the 300
    // places.
    shop->orders().saveOrderMap(done);
    device->forShop(QStringLiteral("s2"))
            .orders()
            .saveOrderMap(Json{{"id", "H-x"}, {"status", "pending"}});

    const auto pending = shop->orders().pendingOrderDocs();
    ASSERT_EQ(pending.size(), 300u);
    // Of H-1000 to H-1300 the newest, H-1300, falls outside the limit. The cut is made from the
    // oldest end and only then is the result turned round.
    EXPECT_EQ(pending.front()["id"], "H-1299");
    EXPECT_EQ(pending.back()["id"], "H-1000");
}

TEST_F(RepoOrders, QueueNumbersStartAgainAfterMidnight)
{
    // One second before midnight in local time, as the day of a queue number is the shop's day and
    // not the UTC day.
    const QDateTime lateEvening(QDate(2025, 3, 1), QTime(23, 59, 59));
    clock.setNowMs(lateEvening.toMSecsSinceEpoch());
    EXPECT_EQ(shop->orders().nextQueueNo(), 1);
    Json m = orderMap("INV-1", {}, 100);
    m["queueNumber"] = 57;
    shop->orders().saveOrderMap(m);
    // The highest number stored today counts, not just the last one handed out: 57 + 1 = 58,
    // although only 1 was issued.
    EXPECT_EQ(shop->orders().nextQueueNo(), 58);

    // This second crosses midnight, so yesterday's 57 no longer counts and numbering begins at 1.
    clock.advance(1000);
    EXPECT_EQ(shop->orders().nextQueueNo(), 1);
    Json today = orderMap("INV-2", {}, 100);
    today["queueNumber"] = 3;
    shop->orders().saveOrderMap(today);
    EXPECT_EQ(shop->orders().nextQueueNo(), 4);
    // Each shop counts for itself, so the 4 reached above has no effect on the other one.
    EXPECT_EQ(device->forShop(QStringLiteral("s2")).orders().nextQueueNo(), 1);
}

TEST_F(RepoOrders, NumbersHandedOutAreNotHandedOutAgain)
{
    clock.setNowMs(QDateTime(QDate(2025, 3, 1), QTime(9, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(shop->orders().nextQueueNo(), 1); // held by a table's round, no order stored yet
    EXPECT_EQ(shop->orders().nextQueueNo(), 2);
    Json m = orderMap("INV-1", {}, 100);
    m["queueNumber"] = 2;
    shop->orders().saveOrderMap(m);
    // Number 2 was already handed out before the bill was stored, so storing it uses up nothing
    // more.
    EXPECT_EQ(shop->orders().nextQueueNo(), 3);
    // Given back when the booking that took it rolls back.
    EXPECT_ANY_THROW(shop->atomically([&] {
        EXPECT_EQ(shop->orders().nextQueueNo(), 4);
        throw std::runtime_error("booking failed");
    }));
    // The rolled-back transaction took the handout of 4 with it, so the same number comes again
    // and no gap is left.
    EXPECT_EQ(shop->orders().nextQueueNo(), 4);
}

TEST_F(RepoOrders, ACounterSaleIdIsNeverReusedNorMergedAfterARestart)
{
    const qint64 at = QDateTime(QDate(2025, 3, 1), QTime(9, 0)).toMSecsSinceEpoch();
    clock.setNowMs(at);
    const QString first = shop->counterSaleId();
    // createOrderMap is for new sales only and refuses a stored id, whereas saveOrderMap would
    // take the same map as an edit.
    shop->orders().createOrderMap(orderMap(first.toUtf8().constData(), {}, 100));

    // The program starts again and the clock was set back to the same moment.
    device.reset();
    device = openAt(path(QStringLiteral("vexlo_pos.db")));
    shop = &device->forShop(QStringLiteral("s1"));
    // Without a memory that outlives the restart, the same clock reading could produce the first
    // id's time part again.
    clock.setNowMs(at);
    const QString second = shop->counterSaleId();
    EXPECT_NE(second, first);
    // The last time used is remembered in the store, so the new id moves one millisecond past it
    // even though the clock stands still.
    EXPECT_TRUE(second.startsWith(QStringLiteral("INV-%1-").arg(at + 1))) << second.toStdString();

    // A new sale given a stored id is refused, the stored one stays as it was.
    EXPECT_THROW(shop->orders().createOrderMap(orderMap(first.toUtf8().constData(), {}, 999)),
            data::OrderIdTakenError);
    EXPECT_EQ((*shop->orders().orderDoc(first))["finalAmount"], 100.0);
}

TEST_F(RepoOrders, ReportsCoverTheRangeOfThisShop)
{
    Json a = orderMap("INV-1", {{"p1", 2, 10000, 3000, 1}}, 10000);
    a["dateMs"] = 1000;
    a["cashierName"] = "Noy";
    Json b = orderMap("INV-2", {{"p1", 1, 5000, 3000, 1}}, 5000);
    b["dateMs"] = 2000;
    b["cashierName"] = "Noy";
    shop->orders().saveOrderMap(a);
    shop->orders().saveOrderMap(b);
    device->forShop(QStringLiteral("s2"))
            .orders()
            .saveOrderMap(orderMap("INV-3", {{"p1", 1, 7000, 0, 1}}, 7000));

    // Ends before the second bill at 2000, so only the first counts: 10000 - 2 x 3000 = 4000
    // profit.
    const auto range = core::ReportRange::fromEpochMs(0, 1500);
    EXPECT_EQ(shop->reports().summary(range)["bills"], 1);
    EXPECT_EQ(shop->reports().summary(range)["profit"], 4000.0);
    // The end of the range is included, otherwise the bill at exactly 2000 would be missing from
    // the 15000.
    const auto all = core::ReportRange::fromEpochMs(0, 2000);
    EXPECT_EQ(shop->reports().summary(all)["sales"], 15000.0);
    // Both bills carry the same cashier and fold into one row, and their items add up to 2 + 1 = 3
    // pieces.
    ASSERT_EQ(shop->reports().salesByCashier(all).size(), 1u);
    EXPECT_EQ(shop->reports().salesByCashier(all)[0]["bills"], 2);
    ASSERT_EQ(shop->reports().itemsByCashier(all).size(), 1u);
    EXPECT_EQ(shop->reports().itemsByCashier(all)[0]["qty"], 3.0);
    EXPECT_EQ(shop->reports().orderProductValues(all).size(), 2u);
}

TEST_F(RepoOrders, OrderQueriesPassTheirFilters)
{
    for (int i = 0; i < 5; ++i) {
        Json m = orderMap(("INV-" + std::to_string(i)).c_str(), {}, 100);
        m["dateMs"] = 1000 * (i + 1);
        // Even numbers pay cash, so INV-0, INV-2 and INV-4 pass the filter.
        m["paymentMethod"] = i % 2 ? "QR" : "Cash";
        shop->orders().saveOrderMap(m);
    }
    local_core::OrderFilter f;
    f.paymentMethod = QStringLiteral("Cash");
    f.ascending = true;
    // The limit has to apply after the payment filter. Cutting to two first would leave INV-0 and
    // INV-1, and only one of them is cash.
    f.limit = 2;
    const auto docs = shop->orders().orderDocs(f);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0]["id"], "INV-0");
    EXPECT_EQ(docs[1]["id"], "INV-2");
    // The call without a filter must still be bound to its shop, so a shop without orders gets an
    // empty list.
    EXPECT_EQ(device->forShop(QStringLiteral("s2")).orders().orderDocs().size(), 0u);
}

} // namespace
