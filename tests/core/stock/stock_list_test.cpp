// The stock room's filters, order, summary, low-stock list and movement narrowing.

#include "base/clock.h"
#include "support/money_values.h"
#include "core/stock/stock_list.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Everything shares one price and the category "Drink", so tests differ only in what they pass.
// The threshold defaults to 5, which the boundary cases below rely on.
core::Product stockItem(const QString &id, const QString &name, bool track, double stock, qint64 threshold = 5)
{
    core::Product p(id, name, testmoney::kip(1000), u"Drink"_s, {});
    p.trackStock = track;
    p.stock = stock;
    p.lowStockThreshold = threshold;
    return p;
}

// Works on its own copy and leaves the product's own stock and trackStock alone, so a test can set
// own stock and variant stock against each other.
core::Product withVariants(core::Product p, std::initializer_list<double> stocks)
{
    for (double s : stocks) {
        core::ProductVariant v;
        v.size = u"M"_s;
        v.stock = s;
        p.variants.append(v);
    }
    return p;
}

// Local time, because the stock room's day windows are checked against local calendar days.
qint64 localMsAt(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s)).toMSecsSinceEpoch();
}

QStringList idsOf(const QList<core::Product> &products)
{
    QStringList ids;
    for (const auto &p : products)
        ids << p.id;
    return ids;
}

} // namespace

TEST(StockList, FiltersLookAtOwnStockWhileCardsCountVariants)
{
    base::ManualClock clock(localMsAt(2026, 3, 10, 12, 0));
    core::Product expired = stockItem(u"e"_s, u"Old milk"_s, false, 0);
    expired.expiryDate = u"2026-01-29"_s; // 40 days ago
    // The shirt is untracked with own stock 0, but its variants add up to 2 + 1 = 3, under the
    // threshold of 5. It separates the card counts from the list filters.
    const QList<core::Product> products = {
            stockItem(u"zero"_s, u"Zero"_s, true, 0),
            stockItem(u"edge"_s, u"Edge"_s, true, 5),
            stockItem(u"above"_s, u"Above"_s, true, 6),
            withVariants(stockItem(u"v"_s, u"Shirt"_s, false, 0), {2, 1}),
            expired,
    };

    const core::StockSummary s = core::summarizeStock(products, clock, u"LAK"_s);
    EXPECT_EQ(s.products, 5);
    EXPECT_EQ(s.low, 2); // the threshold itself and the untracked variant product
    EXPECT_EQ(s.out, 1); // 0 is out, not low
    EXPECT_EQ(s.expiry, 1);

    struct Case
    {
        core::StockFilter filter;
        QStringList ids;
    };
    // The shirt is counted on the low card but is absent from the Low list, which goes by the
    // product's own tracked stock. Zero belongs to Out alone, so the two filters do not overlap
    // here.
    for (const Case &c : {Case{core::StockFilter::Low, {u"edge"_s}}, Case{core::StockFilter::Out, {u"zero"_s}},
                 Case{core::StockFilter::Expiry, {u"e"_s}}}) {
        core::StockListFilter f;
        f.stock = c.filter;
        EXPECT_EQ(idsOf(core::filterStockList(products, f, clock)), c.ids) << core::stockFilterKey(c.filter).toStdString();
    }
}

TEST(StockList, OrdersTrackedByStockThenOthersByNameAndSearchesLowerCased)
{
    base::ManualClock clock;
    // The untracked items carry large stocks in the opposite order to their names, which shows
    // that their stock plays no part in the sorting.
    const QList<core::Product> products = {
            stockItem(u"u2"_s, u"banana"_s, false, 900),
            stockItem(u"t2"_s, u"Tea"_s, true, 8),
            stockItem(u"u1"_s, u"Apple"_s, false, 1000),
            stockItem(u"t1"_s, u"Tonic"_s, true, -2),
    };
    // Tracked items come first with the lowest stock on top, so -2 precedes 8. The untracked ones
    // follow by name.
    EXPECT_EQ(idsOf(core::filterStockList(products, {}, clock)),
            (QStringList{u"t1"_s, u"t2"_s, u"u1"_s, u"u2"_s}));

    core::StockListFilter f;
    f.search = u"t"_s; // lower-cased by the model
    EXPECT_EQ(idsOf(core::filterStockList(products, f, clock)), (QStringList{u"t1"_s, u"t2"_s}));
    f.search.clear();
    // Unlike the search, the category is compared with its case, so "drink" does not match
    // "Drink".
    f.category = u"drink"_s; // exact
    EXPECT_TRUE(core::filterStockList(products, f, clock).isEmpty());
}

TEST(StockList, CardsToggleAndValueSumsCountedStockTimesCost)
{
    // The first argument is the active filter and the second is the card pressed. Pressing the
    // active card again returns to All.
    EXPECT_EQ(core::toggledStockFilter(core::StockFilter::All, core::StockFilter::Low), core::StockFilter::Low);
    EXPECT_EQ(core::toggledStockFilter(core::StockFilter::Low, core::StockFilter::Low), core::StockFilter::All);
    EXPECT_EQ(core::toggledStockFilter(core::StockFilter::Out, core::StockFilter::All), core::StockFilter::All);

    base::ManualClock clock;
    core::Product a = stockItem(u"a"_s, u"A"_s, true, 10);
    a.cost = core::UnitCost(150);
    // Negative stock is not clamped: it takes 2 x 100 = 200 off the value.
    core::Product b = stockItem(u"b"_s, u"B"_s, true, -2);
    b.cost = core::UnitCost(100);
    // With variants the own stock of 99 is ignored and the variants count: (3 + 4) x 10 = 70.
    core::Product c = withVariants(stockItem(u"c"_s, u"C"_s, false, 99), {3, 4});
    c.cost = core::UnitCost(10);
    core::Product d = stockItem(u"d"_s, u"D"_s, false, 50); // not counted
    d.cost = core::UnitCost(1000);
    EXPECT_EQ(core::summarizeStock({a, b, c, d}, clock, u"LAK"_s).value,
            base::Money::ofUnits(1500 - 200 + 70, u"LAK"_s));
}

TEST(StockList, LowStockListsTrackedAtOrBelowThresholdLowestFirst)
{
    // Unlike the summary's low figure, this list also takes items at zero or below. The threshold
    // of 5 is included and 6 is not, and the untracked product stays out even though its variant
    // is at 0.
    const QList<core::Product> products = {
            stockItem(u"five"_s, u"Five"_s, true, 5),
            stockItem(u"zero"_s, u"Zero"_s, true, 0),
            stockItem(u"six"_s, u"Six"_s, true, 6),
            withVariants(stockItem(u"v"_s, u"V"_s, false, 0), {0}),
            stockItem(u"neg"_s, u"Neg"_s, true, -1),
    };
    EXPECT_EQ(idsOf(core::lowStockList(products)), (QStringList{u"neg"_s, u"zero"_s, u"five"_s}));

    // Variants and serial numbers each need their own way of receiving stock. A plain product
    // falls through to Restock.
    core::Product variants = withVariants(stockItem(u"v"_s, u"V"_s, true, 0), {3});
    core::Product serial = stockItem(u"s"_s, u"S"_s, true, 0);
    serial.serialized = true;
    EXPECT_EQ(core::receiveActionFor(variants), core::StockReceive::Variants);
    EXPECT_EQ(core::receiveActionFor(serial), core::StockReceive::Serial);
    EXPECT_EQ(core::receiveActionFor(stockItem(u"p"_s, u"P"_s, true, 0)), core::StockReceive::Restock);
}

TEST(StockList, RowLookTonesAndTexts)
{
    // Stock 27 is under this item's own threshold of 30, so it is low although the default
    // threshold would not make it so.
    core::Product boxed = stockItem(u"b"_s, u"B"_s, true, 27, 30);
    core::ProductUnit box;
    box.name = u"box"_s;
    box.qty = 12;
    boxed.units = {box};
    const core::StockRowLook low = core::stockRowLook(boxed);
    EXPECT_EQ(low.text, u"ສະຕ໊ອກ: 27"_s);
    EXPECT_EQ(low.tone, u"low"_s);
    // 27 splits into 2 boxes of 12 with 3 left over.
    EXPECT_EQ(low.breakdown, u"= 2 box 3"_s);
    EXPECT_TRUE(low.lowBadge);
    EXPECT_EQ(core::stockRowLook(stockItem(u"o"_s, u"O"_s, true, 0)).tone, u"out"_s);
    // For a product with variants the text gives the number of variants and their summed stock,
    // even when it is untracked.
    EXPECT_EQ(core::stockRowLook(withVariants(stockItem(u"v"_s, u"V"_s, false, 0), {0, 0})).text,
            u"👕 2 ໄຊ/ສີ · ລວມ 0 ອັນ"_s);
    // Untracked and without variants: the stock of 3 is not shown at all.
    EXPECT_EQ(core::stockRowLook(stockItem(u"n"_s, u"N"_s, false, 3)).text, u"ບໍ່ນັບສະຕ໊ອກ"_s);
}

TEST(StockList, MovementsNarrowBySearchAndWindow)
{
    // One minute past midnight, so that the current calendar day and the last 24 hours give
    // different answers.
    base::ManualClock clock(localMsAt(2026, 3, 10, 0, 1));
    // Dates are written as ISO text, so the filter has to parse them just as it must cope with the
    // unreadable date below.
    auto move = [](const char *name, qint64 ms, double change) {
        Json m = {{"productName", name}, {"quantityChange", change}, {"newStock", 4}};
        m["date"] = core::DateTime::fromMs(ms).toIso().toStdString();
        return m;
    };
    const QList<Json> docs = {
            move("Coffee", localMsAt(2026, 3, 10, 0, 0), 3),
            move("Tea", localMsAt(2026, 3, 9, 23, 59, 59), -2),
            move("coffee beans", localMsAt(2026, 3, 3, 0, 2), 0),
            move("Coffee", localMsAt(2026, 3, 2, 23, 0), 1),
            Json{{"productName", "No date"}, {"date", "not a date"}},
    };
    struct Case
    {
        int window;
        QString search;
        int count;
    };
    // Window 0 sets no limit and keeps even the entry with an unreadable date, which the other
    // windows drop. Window 1 is the current day only: Tea, two minutes old, is already yesterday.
    // Window 7 still reaches 3 March 00:02 but not 2 March 23:00. The search is trimmed and
    // ignores case, and it combines with the window.
    for (const Case &c : {Case{0, {}, 5}, Case{1, {}, 1}, Case{7, {}, 3}, Case{30, {}, 4},
                 Case{0, u" COFFEE "_s, 3}, Case{7, u"coffee"_s, 2}}) {
        EXPECT_EQ(core::filterStockMoves(docs, c.search, c.window, clock).size(), c.count)
                << c.window << " " << c.search.toStdString();
    }

    // A change of 0 is neither incoming nor signed.
    const core::StockMoveCard zero = core::StockMoveCard::fromMap(docs[2]);
    EXPECT_FALSE(zero.incoming());
    EXPECT_EQ(zero.changeText(), u"0"_s);
    EXPECT_EQ(core::StockMoveCard::fromMap(docs[0]).changeText(), u"+3"_s);
    // Day, month and hour are printed without leading zeros.
    EXPECT_EQ(core::StockMoveCard::fromMap(docs[0]).dateText(), u"10/3/2026 0:00"_s);
    EXPECT_EQ(core::StockMoveCard::fromMap(Json::object()).title(), u"Unknown"_s);
    // The fraction is cut toward zero, and the result must read "0" and not "-0".
    EXPECT_EQ(core::StockMoveCard::fromMap(Json{{"quantityChange", -0.75}}).changeText(), u"0"_s);
}
