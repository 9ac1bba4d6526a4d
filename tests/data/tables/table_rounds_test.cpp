/*
 * Checks how rounds of a table's order are saved and edited, by running the calls against a
 * document store and reading the stored JSON back. A save turns cart lines into a pending order
 * document and settles its queue number; an edit changes one line and rewrites the totals. The
 * fixture seeds rounds directly through the same collection that the code under test uses. Edits
 * to one round must run one after another, which the last test shows by starting several before
 * waiting for any.
 */
#include "data/tables/table_rounds.h"

#include "base/async.h"
#include "core/docstore/facade_fixture.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/tables/round_line_fixture.h"
#include "core/tables/table_bills.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDateTime>

using namespace core;
using base::Json;
using roundtest::roundLine;
using data::TableRounds;

namespace {

// Hands out a fixed number and records the shop ids it was asked for, so a test can prove that the
// day's counter was left alone.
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
    // A missing document comes back as a null Json, which is how a deleted round is recognised.
    Json stored(const QString &id)
    {
        const DocumentSnapshot s = testsupport::run(doc(id).get());
        return s.exists() ? s.data() : Json();
    }
    // The discount of 1000 is deliberately left out of finalAmount, so later checks can tell
    // whether an edit touches it.
    void putRound(const QString &id, const char *table, Json items, qint64 queue = 0,
            const char *status = "pending")
    {
        double total = 0;
        for (const Json &l : items)
            total += l["totalPrice"].get<double>();
        testsupport::run(doc(id).set({{"id", id.toStdString()}, {"tableName", table},
                {"status", status}, {"items", std::move(items)}, {"totalAmount", total},
                {"discount", 1000}, {"finalAmount", total}, {"queueNumber", queue}}));
    }

    FakeQueues queues;
    TableRounds rounds{firestore, QStringLiteral("s1"), &queues, clock};
};

TEST_F(TableRoundsTest, SavesARoundWithTheTablesQueue)
{
    // Queue candidates for Table 3 are 0, 7 and 5: 0 is not positive, 2 belongs to Table 4 and 1
    // to a completed order, so 5 is left.
    putRound("TBL-1", "Table 3", Json::array({roundLine("a", 1, 100)}), 0);
    putRound("TBL-2", "Table 3", Json::array({roundLine("a", 1, 100)}), 7);
    putRound("TBL-3", "Table 3", Json::array({roundLine("a", 1, 100)}), 5);
    putRound("TBL-4", "Table 4", Json::array({roundLine("a", 1, 100)}), 2);
    putRound("INV-1", "Table 3", Json::array({roundLine("a", 1, 100)}), 1, "completed");

    const QString &lak = ShopCurrency::kip;
    const QList<CartItem> lines{CartItem::fromJson(roundLine("a", 2, 30000), lak),
            CartItem::fromJson(roundLine("b", 1, 5000), lak)};
    const QString id = testsupport::run(rounds.saveRound(QStringLiteral("Table 3"), lines));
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

    // The clock has not moved since the first save, so an id built from the time alone would
    // overwrite that round.
    const QString fresh = testsupport::run(rounds.saveRound(QStringLiteral("Table 9"), lines));
    EXPECT_EQ(queues.asked, QStringList{QStringLiteral("s1")});
    EXPECT_EQ(stored(fresh)["queueNumber"], 17) << "a table without rounds takes the day's next";
    EXPECT_NE(fresh, id) << "a second round in the same millisecond gets its own id";
    EXPECT_EQ(stored(id)["tableName"], "Table 3");
}

TEST_F(TableRoundsTest, EditsWriteLinesAndTotalsAndKeepTheRest)
{
    putRound("TBL-1", "Table 3", Json::array({roundLine("a", 2, 30000), roundLine("b", 1, 5000)}));
    testsupport::run(rounds.editItem(QStringLiteral("TBL-1"), 0, 1, QStringLiteral("LAK")));
    Json r = stored("TBL-1");
    EXPECT_EQ(r["items"][0]["quantity"], 3);
    EXPECT_DOUBLE_EQ(r["items"][0]["totalPrice"].get<double>(), 45000);
    EXPECT_DOUBLE_EQ(r["finalAmount"].get<double>(), 50000);
    EXPECT_DOUBLE_EQ(r["totalAmount"].get<double>(), 50000);
    EXPECT_EQ(r["discount"], 1000) << "other fields stay as stored";

    // Once "a" is removed, "b" moves to index 0, so the next edit takes its only unit away and
    // empties the round.
    testsupport::run(rounds.editItem(
            QStringLiteral("TBL-1"), 0, 0, QStringLiteral("LAK"), LineEdit::Remove));
    testsupport::run(rounds.editItem(QStringLiteral("TBL-1"), 0, -1, QStringLiteral("LAK")));
    EXPECT_TRUE(stored("TBL-1").is_null()) << "the last line gone deletes the round";

    EXPECT_THROW(
            testsupport::run(rounds.editItem(QStringLiteral("TBL-1"), 0, 1, QStringLiteral("LAK"))),
            FirebaseException);
    // The failed edit must leave the queue as well, not just the successful ones.
    EXPECT_EQ(rounds.pendingEdits(), 0);
}

TEST_F(TableRoundsTest, QueuedEditsEachStartFromTheStoredRound)
{
    putRound("TBL-1", "Table 3", Json::array({roundLine("a", 1, 10000)}));
    putRound("TBL-2", "Table 3", Json::array({roundLine("a", 1, 10000)}));
    // Three taps in one turn, as a quick cashier makes them: none may undo another.
    bool done[4] = {};
    auto tap = [&](const char *id, qint64 delta, int i) {
        // The task and flag are passed as parameters because a coroutine keeps its parameters in
        // its frame, while captures would die with the temporary lambda.
        base::spawn(
                [](QCoro::Task<> t, bool *flag) -> QCoro::Task<> {
                    co_await std::move(t);
                    *flag = true;
                }(rounds.editItem(QString::fromLatin1(id), 0, delta, QStringLiteral("LAK")),
                                                        &done[i]),
                QStringLiteral("tap"));
    };
    tap("TBL-1", 1, 0);
    tap("TBL-1", 1, 1);
    tap("TBL-2", 1, 2);
    // In turn, TBL-1 goes 1, 2, 3, 2. Had this tap started from the first stored quantity, 1 - 1
    // would have emptied the round and deleted it.
    tap("TBL-1", -1, 3);
    ASSERT_TRUE(testsupport::spinUntil([&] { return done[0] && done[1] && done[2] && done[3]; }));
    EXPECT_EQ(stored("TBL-1")["items"][0]["quantity"], 2);
    EXPECT_DOUBLE_EQ(stored("TBL-1")["finalAmount"].get<double>(), 20000);
    EXPECT_EQ(stored("TBL-2")["items"][0]["quantity"], 2);
    EXPECT_EQ(rounds.pendingEdits(), 0);
}

} // namespace
