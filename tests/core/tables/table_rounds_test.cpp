/*
 * Checks how a table's rounds are stored and edited, and what is worked out from them for display.
 * The edit arithmetic runs first as a pure function over JSON lines; the store tests then drive
 * edits through TableRounds, writing rounds directly and reading them back as raw JSON. Those
 * tests leave the clock standing still and use a fake queue source, so ids and queue numbers can
 * be predicted. The last two tests need no store and build their zones, bills and lines in place.
 */
#include "core/tables/table_rounds.h"

#include "base/async.h"
#include "core/docstore/facade_fixture.h"
#include "core/docstore/firebase_exception.h"
#include "core/tables/table_bills.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDateTime>

using namespace core;
using base::Json;

namespace {

// The total covers the whole line, not one unit: quantity 2 with total 30000 means 15000 apiece.
// The note is filled in so that tests can see whether an edit keeps it.
Json roundLine(const char *id, qint64 qty, double total, const char *addOnTo = "")
{
    return {{"product",
                    {{"id", id}, {"name", std::string("N-") + id}, {"priceM", 0.0},
                            {"category", "Food"}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", Json::array()}, {"quantity", qty},
            {"totalPrice", total}, {"note", "ໃຫ້ໄວ"}, {"addOnTo", addOnTo}};
}

// Records each shop asked for and hands out the same number every time. The log matters as much as
// the number, since a table that already has a queue must not ask.
class FakeQueues : public QueueNumberSource
{
public:
    QCoro::Task<qint64> nextDailyQueueNo(QString shopId) override
    {
        asked << shopId;
        co_return next;
    }
    QStringList asked;
    qint64 next = 17;
};

class TableRoundsTest : public facadetest::FacadeTest
{
protected:
    DocumentReference doc(const QString &id) { return rounds.orders().doc(id); }
    // A missing document comes back as a null Json, which is how a test tells that a round was
    // deleted.
    Json stored(const QString &id)
    {
        const DocumentSnapshot s = testsupport::run(doc(id).get());
        return s.exists() ? s.data() : Json();
    }
    // Writes a round straight to the store, past saveRound, so a test can choose its id, queue and
    // status. The discount is not taken off finalAmount; it serves as a field that edits must
    // leave alone.
    void putRound(const QString &id, const char *table, Json items, qint64 queue = 0,
            const char *status = "pending")
    {
        double total = 0;
        // The sum has to be taken before the next statement moves the items away.
        for (const Json &l : items)
            total += l["totalPrice"].get<double>();
        testsupport::run(doc(id).set({{"id", id.toStdString()}, {"tableName", table},
                {"status", status}, {"items", std::move(items)}, {"totalAmount", total},
                {"discount", 1000}, {"finalAmount", total}, {"queueNumber", queue}}));
    }

    // Declared before rounds, which is given its address, so it is built first and destroyed
    // later.
    FakeQueues queues;
    TableRounds rounds{QStringLiteral("s1"), &queues, clock};
};

struct EditCase
{
    const char *name;
    Json items;
    int index;
    qint64 delta;
    LineEdit mode;
    ItemEdit::Result result;
    Json quantities; // of the lines left
    Json totals;
    double total;
};

// A step uses the unit price, old total over old quantity: 30000 / 2 = 15000, times 3 is 45000. A
// stored quantity of 0 divides by 1 instead, so 5000 becomes one unit at 5000, and an absent
// quantity counts as 1. A line stepped down to 0 drops out, and when it was the only one the
// result is Delete rather than an empty round. Remove ignores the delta.
TEST(TableRoundEdit, Arithmetic)
{
    const EditCase cases[] = {
            {"plus from two", Json::array({roundLine("a", 2, 30000)}), 0, 1, LineEdit::Step,
                    ItemEdit::Result::Update, {3}, {45000.0}, 45000},
            {"plus from zero divides by one", Json::array({roundLine("a", 0, 5000)}), 0, 1,
                    LineEdit::Step, ItemEdit::Result::Update, {1}, {5000.0}, 5000},
            {"minus keeps the other line",
                    Json::array({roundLine("a", 1, 10000), roundLine("b", 2, 8000)}), 0, -1,
                    LineEdit::Step, ItemEdit::Result::Update, {2}, {8000.0}, 8000},
            {"remove a line of three",
                    Json::array({roundLine("a", 3, 9000), roundLine("b", 1, 500)}), 0, 1,
                    LineEdit::Remove, ItemEdit::Result::Update, {1}, {500.0}, 500},
            {"minus on the lone line", Json::array({roundLine("a", 1, 10000)}), 0, -1,
                    LineEdit::Step, ItemEdit::Result::Delete, Json::array(), Json::array(), 0},
            {"index outside", Json::array({roundLine("a", 1, 10000)}), 1, 1, LineEdit::Step,
                    ItemEdit::Result::Unchanged, Json::array(), Json::array(), 0},
            {"negative index", Json::array({roundLine("a", 1, 10000)}), -1, 1, LineEdit::Step,
                    ItemEdit::Result::Unchanged, Json::array(), Json::array(), 0},
            {"missing quantity counts one", Json::array({{{"totalPrice", 7000}}}), 0, 1,
                    LineEdit::Step, ItemEdit::Result::Update, {2}, {14000.0}, 14000},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ItemEdit e = editItems(c.items, c.index, c.delta, c.mode);
        ASSERT_EQ(e.result, c.result);
        if (e.result != ItemEdit::Result::Update)
            continue;
        Json qty = Json::array(), totals = Json::array();
        for (const Json &l : e.items) {
            qty.push_back(l["quantity"]);
            totals.push_back(l["totalPrice"]);
        }
        EXPECT_EQ(qty, c.quantities);
        EXPECT_EQ(totals, c.totals);
        EXPECT_DOUBLE_EQ(e.total, c.total);
    }
    const ItemEdit kept = editItems(Json::array({roundLine("a", 2, 30000)}), 0, 1);
    EXPECT_EQ(kept.items[0]["note"], "ໃຫ້ໄວ") << "other fields of the line stay";
    EXPECT_EQ(kept.items[0]["product"]["id"], "a");
}

// Table 3 has pending rounds with queues 0, 7 and 5; 0 counts as no number, so 5 wins. The 2
// belongs to another table and the 1 to a completed order, so neither may be picked up.
TEST_F(TableRoundsTest, SavesARoundWithTheTablesQueue)
{
    putRound("TBL-1", "Table 3", Json::array({roundLine("a", 1, 100)}), 0);
    putRound("TBL-2", "Table 3", Json::array({roundLine("a", 1, 100)}), 7);
    putRound("TBL-3", "Table 3", Json::array({roundLine("a", 1, 100)}), 5);
    putRound("TBL-4", "Table 4", Json::array({roundLine("a", 1, 100)}), 2);
    putRound("INV-1", "Table 3", Json::array({roundLine("a", 1, 100)}), 1, "completed");

    const QList<CartItem> lines{CartItem::fromJson(roundLine("a", 2, 30000)),
            CartItem::fromJson(roundLine("b", 1, 5000))};
    const QString id = testsupport::run(rounds.saveRound(QStringLiteral("Table 3"), lines));
    // The id comes from the clock, which stands still here, so the second save below meets an id
    // already in use and must not overwrite the first round.
    EXPECT_EQ(id, QStringLiteral("TBL-%1").arg(clock.nowMs()));
    const Json r = stored(id);
    EXPECT_EQ(r["status"], "pending");
    EXPECT_EQ(r["paymentMethod"], "Pending");
    EXPECT_EQ(r["orderType"], "Dine-in");
    EXPECT_EQ(r["kitchenStatus"], "waiting");
    EXPECT_EQ(r["tableName"], "Table 3");
    EXPECT_EQ(r["queueNumber"], 5) << "the smallest positive queue of the table's rounds";
    EXPECT_DOUBLE_EQ(r["totalAmount"].get<double>(), 35000);
    EXPECT_DOUBLE_EQ(r["finalAmount"].get<double>(), 35000);
    EXPECT_EQ(r["items"].size(), 2u);
    EXPECT_EQ(r["dateMs"], clock.nowMs());
    EXPECT_TRUE(queues.asked.isEmpty());

    const QString fresh = testsupport::run(rounds.saveRound(QStringLiteral("Table 9"), lines));
    EXPECT_EQ(queues.asked, QStringList{QStringLiteral("s1")});
    EXPECT_EQ(stored(fresh)["queueNumber"], 17) << "a table without rounds takes the day's next";
    EXPECT_NE(fresh, id) << "a second round in the same millisecond gets its own id";
    EXPECT_EQ(stored(id)["tableName"], "Table 3");
}

TEST_F(TableRoundsTest, EditsWriteLinesAndTotalsAndKeepTheRest)
{
    putRound("TBL-1", "Table 3", Json::array({roundLine("a", 2, 30000), roundLine("b", 1, 5000)}));
    testsupport::run(rounds.editItem(QStringLiteral("TBL-1"), 0, 1));
    Json r = stored("TBL-1");
    EXPECT_EQ(r["items"][0]["quantity"], 3);
    EXPECT_DOUBLE_EQ(r["items"][0]["totalPrice"].get<double>(), 45000);
    EXPECT_DOUBLE_EQ(r["finalAmount"].get<double>(), 50000);
    EXPECT_DOUBLE_EQ(r["totalAmount"].get<double>(), 50000);
    EXPECT_EQ(r["discount"], 1000) << "other fields stay as stored";

    testsupport::run(rounds.editItem(QStringLiteral("TBL-1"), 0, 0, LineEdit::Remove));
    testsupport::run(rounds.editItem(QStringLiteral("TBL-1"), 0, -1));
    EXPECT_TRUE(stored("TBL-1").is_null()) << "the last line gone deletes the round";

    // The round is gone by now, and editing a missing round has to fail rather than create it
    // again. The count of pending edits must still return to 0 after the failure.
    EXPECT_THROW(
            testsupport::run(rounds.editItem(QStringLiteral("TBL-1"), 0, 1)), FirebaseException);
    EXPECT_EQ(rounds.pendingEdits(), 0);
}

// Edits of one round have to build on each other: from 1, the taps +1, +1 and -1 give 2 and 20000.
// If the final tap started from the original quantity, it would reach 0 and delete the round.
TEST_F(TableRoundsTest, QueuedEditsEachStartFromTheStoredRound)
{
    putRound("TBL-1", "Table 3", Json::array({roundLine("a", 1, 10000)}));
    putRound("TBL-2", "Table 3", Json::array({roundLine("a", 1, 10000)}));
    // Three taps in one turn, as a quick cashier makes them: none may undo another.
    bool done[4] = {};
    auto tap = [&](const char *id, qint64 delta, int i) {
        // The inner lambda is a coroutine, so it takes the task and the flag as parameters, which
        // live in the coroutine frame. Captures would sit in the temporary lambda object and be
        // gone once this statement ends.
        base::spawn(
                [](QCoro::Task<> t, bool *flag) -> QCoro::Task<> {
                    co_await std::move(t);
                    *flag = true;
                }(rounds.editItem(QString::fromLatin1(id), 0, delta), &done[i]),
                QStringLiteral("tap"));
    };
    tap("TBL-1", 1, 0);
    tap("TBL-1", 1, 1);
    tap("TBL-2", 1, 2);
    tap("TBL-1", -1, 3);
    // The flags are locals that the spawned coroutines write to, so the test waits for all four
    // before it reads the store.
    ASSERT_TRUE(testsupport::spinUntil([&] { return done[0] && done[1] && done[2] && done[3]; }));
    EXPECT_EQ(stored("TBL-1")["items"][0]["quantity"], 2);
    EXPECT_DOUBLE_EQ(stored("TBL-1")["finalAmount"].get<double>(), 20000);
    EXPECT_EQ(stored("TBL-2")["items"][0]["quantity"], 2);
    EXPECT_EQ(rounds.pendingEdits(), 0);
}

TEST(TableBills, OtherPlacesAndCards)
{
    TableZone main = legacyZone(QStringLiteral("ໂຕະ"), QStringLiteral("1-10"));
    TableZone vip;
    vip.id = "zv";
    vip.name = "VIP";
    vip.numbers = "1-2";
    vip.tableCharge = 5000;
    const QSet<QString> known = knownSpotKeys({main, vip});
    EXPECT_TRUE(known.contains("3") && known.contains("VIP 2") && !known.contains("VIP 3"));

    // Table 99 adds up to 20000 + 500.5 = 20500.5 over two bills. Table 3 is a known spot, Walk-in
    // lacks the Table prefix and one bill has no name, so those three drop out.
    const std::vector<Json> pending{{{"tableName", "Table 99"}, {"finalAmount", 20000}},
            {{"tableName", "Table 3"}, {"finalAmount", 1}}, {{"tableName", "Walk-in"}},
            {{"finalAmount", 5}}, {{"tableName", "Table VIP 3"}, {"finalAmount", "x"}},
            {{"tableName", "Table 99"}, {"finalAmount", 500.5}}};
    const QList<OtherPlace> others = otherPlaces(pending, known);
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0].key, "99");
    EXPECT_EQ(others[0].bills.count, 2);
    EXPECT_DOUBLE_EQ(others[0].bills.total, 20500.5);
    EXPECT_EQ(others[1].key, "VIP 3");
    EXPECT_DOUBLE_EQ(others[1].bills.total, 0) << "a malformed amount counts 0";
    EXPECT_EQ(keyOfTableName("Table VIP 3"), "VIP 3");
    EXPECT_EQ(keyOfTableName("Walk-in"), "Walk-in");

    const SpotCardState charged = spotCardState(vip, {1, 20000}, false, QStringLiteral("ກີບ"));
    EXPECT_EQ(charged.pill, QStringLiteral("1 ບິນ"));
    EXPECT_EQ(charged.chargeLine, QStringLiteral("ຄ່າ VIP 5,000"));
    EXPECT_EQ(charged.amount, QStringLiteral("25,000 ກີບ"));
    EXPECT_TRUE(charged.active && charged.opensDetail && !charged.showStart);
    const SpotCardState idle = spotCardState(vip, {}, false, QStringLiteral("ກີບ"));
    EXPECT_TRUE(idle.free && !idle.active && !idle.opensDetail);
    EXPECT_TRUE(idle.amount.isEmpty());
    // A time rate lets a free spot open its detail and offers the start button. Once the time
    // runs, the spot is active even without bills, and the amount is just the charge of 5000.
    vip.timeRate = TimeRate{60000};
    const SpotCardState timedFree = spotCardState(vip, {}, false, QStringLiteral("ກີບ"));
    EXPECT_EQ(timedFree.pill, QStringLiteral("ວ່າງ"));
    EXPECT_TRUE(timedFree.showStart && timedFree.opensDetail && !timedFree.showClock);
    const SpotCardState timed = spotCardState(vip, {}, true, QStringLiteral("ກີບ"));
    EXPECT_EQ(timed.pill, QStringLiteral("ກຳລັງໃຊ້"));
    EXPECT_TRUE(timed.showClock && !timed.showStart && timed.active);
    EXPECT_EQ(timed.amount, QStringLiteral("5,000 ກີບ")) << "active with a charge shows it";
}

TEST(TableBills, RoundHeaderTimeAndLineDetail)
{
    // The add-on mark needs every line to name what it adds to; one ordinary line drops it, and so
    // does a round without items.
    const Json addOns = {
            {"items", Json::array({roundLine("a", 1, 1, "ເຝີ"), roundLine("b", 1, 1, "ເຝີ")})}};
    const Json mixed = {{"items", Json::array({roundLine("a", 1, 1, "ເຝີ"), roundLine("b", 1, 1)})}};
    EXPECT_EQ(roundHeaderText(addOns, 2), QStringLiteral("ຮອບ 2 · ➕ ເພີ່ມ"));
    EXPECT_EQ(roundHeaderText(mixed, 1), QStringLiteral("ຮອບ 1"));
    EXPECT_EQ(roundHeaderText(Json::object(), 3), QStringLiteral("ຮອບ 3"));

    const qint64 ms = QDateTime(QDate(2025, 3, 1), QTime(14, 5)).toMSecsSinceEpoch();
    // A timestamp object in date wins over dateMs. A date stored as text is not parsed: dateMs is
    // used, and without it there is no time.
    EXPECT_EQ(roundTimeMs({{"date", {{"__ts", ms}}}, {"dateMs", 1}}), ms);
    EXPECT_EQ(roundTimeMs({{"date", "2025-03-01T14:05:00"}, {"dateMs", ms}}), ms);
    EXPECT_EQ(roundTimeMs({{"date", "2025-03-01T14:05:00"}}), std::nullopt);

    Json plain = roundLine("a", 1, 1);
    plain["note"] = "";
    plain["ice"] = "Normal";
    EXPECT_EQ(lineDetailText(CartItem::fromJson(plain)), QString());
    Json rich = roundLine("a", 1, 1, "ເຝີ");
    rich["size"] = "L";
    rich["ice"] = "ນ້ອຍ";
    rich["variantLabel"] = "ແດງ";
    rich["toppings"] = Json::array({{{"id", "t"}, {"name", "ໄຂ່"}, {"priceM", 0.0},
            {"category", "Topping"}, {"image", ""}}});
    EXPECT_EQ(lineDetailText(CartItem::fromJson(rich)),
            CartItem::fromJson(rich).sizeText()
                    + QStringLiteral(" · ແດງ · ນ້ອຍ · +ໄຂ່ · ➕ ໃສ່ ເຝີ · 📝ໃຫ້ໄວ"));
}

} // namespace
