// A table's bill pulled into a cart on a real store file: its rounds and clock stay stored and
// marked until the sale or the held bill that takes the lines over deletes them in its own
// transaction, and a store reopened after the program stopped between the pull and the sale
// gives them back to the table.

#include "data/tables/table_pulls.h"

#include "core/holds/hold_form.h"
#include "core/money/shop_currency.h"
#include "core/tables/table_bills.h"
#include "core/tables/table_timer.h"
#include "data/orders/booking_fixture.h"
#include "data/orders/hold_book.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

const QString kClocks = QStringLiteral("table_timers");

class TablePullsTest : public bookingtest::BookingTest
{
protected:
    // Stores a pending order with one line of 9000. Without a mark the pulled-by key is left out
    // altogether, which makes the round an open one.
    void putRound(
            data::PosRepository &repo, const char *id, const char *table, const QString &mark = {})
    {
        Json round{{"id", id}, {"tableName", table}, {"status", "pending"},
                {"paymentMethod", "Pending"}, {"queueNumber", 4},
                {"items", Json::array({lineOf(tracked("a", "A", 0), 1, 9000).toJson()})},
                {"totalAmount", 9000}, {"finalAmount", 9000}, {"dateMs", clock.nowMs()}};
        if (!mark.isEmpty())
            round[core::kPulledByKey] = base::toStd(mark);
        repo.orders().saveOrderMap(round);
    }
    // Built through TableTimer's own toJson and id, so the document reads back as a clock and
    // clockState finds it by the same key.
    void putClock(data::PosRepository &repo, const char *key, const QString &mark = {})
    {
        core::TableTimer t;
        t.key = QString::fromUtf8(key);
        t.startMs = 500;
        Json data = t.toJson();
        if (!mark.isEmpty())
            data[core::kPulledByKey] = base::toStd(mark);
        repo.documents().setDoc(kClocks, t.id(), data);
    }
    // "gone", "pulled" or "open".
    static std::string roundState(data::PosRepository &repo, const char *id)
    {
        // A missing document counts as gone; otherwise the mark alone decides, whoever set it.
        const std::optional<Json> r = repo.orders().orderDoc(QString::fromUtf8(id));
        return !r ? "gone" : core::isPulled(*r) ? "pulled" : "open";
    }
    static std::string clockState(data::PosRepository &repo, const char *key)
    {
        const std::optional<Json> c =
                repo.documents().doc(kClocks, core::TableTimer::docId(QString::fromUtf8(key)));
        return !c ? "gone" : core::isPulled(*c) ? "pulled" : "open";
    }
    // `id` is the text stored as the mark in the rounds and the clock. A document listed here but
    // carrying another mark is not part of the pull any more.
    static core::TablePullMark markOf(QString id, QStringList rounds, QString clockKey)
    {
        return core::TablePullMark{std::move(id), std::move(rounds), std::move(clockKey)};
    }
};

TEST_F(TablePullsTest, TheSaleOrHeldBillTakingTheLinesEndsTheRoundsInItsOwnTransaction)
{
    // What takes a pulled bill over, each failing once (a trigger refusing its record) before
    // it succeeds.
    struct Case
    {
        const char *name;
        const char *refuse; // the trigger's condition
        std::function<void(data::PosRepository &, base::Random &, const core::TablePullMarks &)>
                take;
    };
    // Each condition matches the record the taker itself inserts: a sale's id begins with INV-
    // while the rounds use TBL-, and a held bill goes to the holds collection while clocks are in
    // table_timers. The refusal therefore hits the booking and not the table's own documents.
    const Case cases[] = {
            {"sale", "BEFORE INSERT ON orders WHEN NEW.id LIKE 'INV-%'",
                    [](data::PosRepository &repo, base::Random &random,
                            const core::TablePullMarks &pulls) {
                        // One line of quantity 2 for 18000 stands for the two rounds of 9000 that
                        // the pull takes over.
                        data::SaleRequest r = request({lineOf(tracked("a", "A", 0), 2, 18000)});
                        r.tableName = QStringLiteral("Table 3");
                        r.pulls = pulls;
                        data::SaleBooking(repo).book(r, core::ShopCurrency::kip);
                    }},
            {"held bill", "BEFORE INSERT ON docs WHEN NEW.col = 'holds'",
                    [](data::PosRepository &repo, base::Random &random,
                            const core::TablePullMarks &pulls) {
                        core::HoldForm::Inputs in;
                        in.cart = {lineOf(tracked("a", "A", 0), 2, 18000)};
                        in.total = testmoney::kip(18000);
                        in.staffName = QStringLiteral("Noy");
                        in.pulls = pulls;
                        core::HoldForm form(in);
                        form.name = QStringLiteral("Keo");
                        data::HoldBook(repo, random).save(form, core::ShopCurrency::kip);
                    }},
    };
    // The prefix is the owner text of the running program, so these marks count as made by this
    // run.
    const QString mark = data::TablePulls(*shop).owner() + QStringLiteral(":100");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same ids, so whatever the case before left behind has to go first.
        exec("DELETE FROM orders");
        exec("DELETE FROM docs");
        // TBL-1, TBL-2 and clock 3 carry the mark and should end. TBL-4 and clock 5 belong to
        // another table and show that nothing beyond the pull is touched.
        putRound(*shop, "TBL-1", "Table 3", mark);
        putRound(*shop, "TBL-2", "Table 3", mark);
        // Listed in the pull but marked again by another pull since: not this bill's to end.
        putRound(*shop, "TBL-3", "Table 3", QStringLiteral("other/run:7"));
        putRound(*shop, "TBL-4", "Table 5");
        putClock(*shop, "3", mark);
        putClock(*shop, "5");
        const core::TablePullMarks pulls{markOf(mark,
                {QStringLiteral("TBL-1"), QStringLiteral("TBL-2"), QStringLiteral("TBL-3")},
                QStringLiteral("3"))};

        // Created after the rounds and clocks are stored, so that it can stop nothing but the
        // take. ABORT undoes the failing statement but leaves the transaction open, so rounds
        // deleted earlier in it come back only if the taker rolls the whole transaction back.
        exec((std::string("CREATE TRIGGER refuse_take ") + c.refuse
                + " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .c_str());
        EXPECT_ANY_THROW(c.take(*shop, random, pulls));
        EXPECT_EQ(roundState(*shop, "TBL-1"), "pulled") << "a failed take leaves the bill";
        EXPECT_EQ(roundState(*shop, "TBL-2"), "pulled");
        EXPECT_EQ(clockState(*shop, "3"), "pulled");
        // Dropped so that the second try can succeed, and so that the next case can create a
        // trigger of the same name.
        exec("DROP TRIGGER refuse_take");

        // The same marks work again because the failed try left them in the documents.
        c.take(*shop, random, pulls);
        EXPECT_EQ(roundState(*shop, "TBL-1"), "gone");
        EXPECT_EQ(roundState(*shop, "TBL-2"), "gone");
        EXPECT_EQ(clockState(*shop, "3"), "gone");
        // TBL-3 is in the list but holds the mark of another pull, so the stored mark outweighs
        // the list.
        EXPECT_EQ(roundState(*shop, "TBL-3"), "pulled");
        EXPECT_EQ(roundState(*shop, "TBL-4"), "open");
        EXPECT_EQ(clockState(*shop, "5"), "open");
        // Clearing the cart afterwards finds nothing left to give back.
        EXPECT_EQ(data::TablePulls(*shop).giveBack(pulls), 0);
    }
}

TEST_F(TablePullsTest, ClearedCartsAndAReopenedStoreGiveTheBillBackToItsTable)
{
    // Three owners are set up: this run, an earlier run on the same device and a run on another
    // device. Just the second may be given back on reopening, so both the device and the run part
    // of a mark matter.
    const QString deviceId = shop->stockDeviceId();
    const QString thisRun = data::TablePulls(*shop).owner() + QStringLiteral(":100");
    const QString earlierRun = deviceId + QStringLiteral("/earlier-run:90");
    const QString otherDevice = QStringLiteral("zzzzotherdevice/run:80");
    putRound(*shop, "TBL-1", "Table 1", thisRun);
    putRound(*shop, "TBL-2", "Table 2", earlierRun);
    putRound(*shop, "TBL-3", "Table 2", earlierRun);
    putRound(*shop, "TBL-4", "Table 4", otherDevice);
    putClock(*shop, "1", thisRun);
    putClock(*shop, "2", earlierRun);
    putClock(*shop, "4", otherDevice);

    // The program stops between the pull and the sale: the store is closed and opened again.
    device.reset();
    // The old store is released before the file is opened again, and `shop` pointed into it, so it
    // has to be fetched anew. The process goes on, so marks of this run still count as current
    // after the reopening.
    device = openAt(path(QStringLiteral("vexlo_pos.db")));
    shop = &device->forShop(QStringLiteral("s1"));
    // The result counts rounds, TBL-2 and TBL-3. The clock given back with them is not counted.
    EXPECT_EQ(data::TablePulls(*shop).giveBackEarlierRuns(), 2);
    EXPECT_EQ(roundState(*shop, "TBL-2"), "open");
    EXPECT_EQ(roundState(*shop, "TBL-3"), "open");
    EXPECT_EQ(clockState(*shop, "2"), "open");
    EXPECT_EQ(roundState(*shop, "TBL-1"), "pulled") << "this run's cart still holds it";
    EXPECT_EQ(clockState(*shop, "1"), "pulled");
    EXPECT_EQ(roundState(*shop, "TBL-4"), "pulled") << "another device's cart holds it";
    EXPECT_EQ(clockState(*shop, "4"), "pulled");
    // Giving back takes the mark off and leaves the bill's content alone.
    const Json back = *shop->orders().orderDoc(QStringLiteral("TBL-2"));
    EXPECT_EQ(back["items"].size(), 1u) << "the lines are as they were";
    EXPECT_EQ(back["finalAmount"], 9000);

    // A stale copy of the earlier run's pull books nothing off the table any more.
    data::SaleRequest r = request({lineOf(tracked("a", "A", 0), 2, 18000)});
    // The rounds and the clock exist under these ids but no longer carry the mark, so the sale is
    // booked and they stay on the table.
    r.pulls = {markOf(
            earlierRun, {QStringLiteral("TBL-2"), QStringLiteral("TBL-3")}, QStringLiteral("2"))};
    data::SaleBooking(*shop).book(r, lak);
    EXPECT_EQ(roundState(*shop, "TBL-2"), "open");
    EXPECT_EQ(clockState(*shop, "2"), "open");

    // This run's cart cleared: its bill goes back, once.
    const core::TablePullMarks mine{
            markOf(thisRun, {QStringLiteral("TBL-1")}, QStringLiteral("1"))};
    // One round is given back, and its clock goes with it uncounted. The second call finds the
    // mark gone and returns 0, so clearing a cart twice does no harm.
    EXPECT_EQ(data::TablePulls(*shop).giveBack(mine), 1);
    EXPECT_EQ(roundState(*shop, "TBL-1"), "open");
    EXPECT_EQ(clockState(*shop, "1"), "open");
    EXPECT_EQ(data::TablePulls(*shop).giveBack(mine), 0);
    // The mark was added to and removed from the clock's own document, so what remains must still
    // parse as a TableTimer.
    EXPECT_TRUE(core::TableTimer::fromJson(
            *shop->documents().doc(kClocks, core::TableTimer::docId(QStringLiteral("1")))))
            << "a clock given back still reads";
}

} // namespace
