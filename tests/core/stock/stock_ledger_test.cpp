/*
 * Tests the stock ledger, which turns stored stock movements and current products into one row per
 * product for a period, then the reader for movement documents and the split of stock into pack
 * units. Small builders make movements and products, build() runs the ledger over one fixed hour,
 * and rowNamed() picks a row to inspect. A row's computed closing follows from its opening and
 * movements, and its diff sets that against the recorded closing. The last test runs date texts
 * through the document reader and compares the result to the microsecond.
 */
#include "core/stock/stock_breakdown.h"
#include "support/money_values.h"
#include "core/stock/stock_ledger.h"

#include "base/error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives a time within 10:00 to 10:59, padded to two digits: 5 becomes 10:05. Keep minute between 0
// and 59, as the optional is dereferenced unchecked.
core::DateTime at(int minute)
{
    return *core::DateTime::parseIso(u"2025-03-01T10:%1:00.000"_s.arg(minute, 2, 10, QChar(u'0')));
}

// Leaving out prev and next models a movement that stored no stock levels, which makes the ledger
// estimate. The name differs from the product's, so a test can tell which of the two a row took.
core::StockMoveEntry mv(const QString &id, qint64 q, const QString &reason, int minute,
        std::optional<qint64> prev = std::nullopt, std::optional<qint64> next = std::nullopt)
{
    core::StockMoveEntry e;
    e.productId = id;
    e.productName = u"moved "_s + id;
    e.reason = reason;
    e.quantityChange = q;
    e.previousStock = prev;
    e.newStock = next;
    e.date = at(minute);
    return e;
}

core::Product tracked(const QString &id, const QString &name, double stock, double cost = 0)
{
    core::Product p(id, name, testmoney::kip(1000), u"Food"_s, QString());
    // Needed for a row without movements: an untracked product gets none unless something moved.
    p.trackStock = true;
    p.stock = decltype(p.stock)(stock);
    p.cost = core::UnitCost(cost);
    return p;
}

// Points into the result's own rows, so the result must outlive the pointer. Gives null when no
// row has the name; assert before dereferencing if that is possible.
const core::StockLedgerRow *rowNamed(const core::StockLedgerResult &r, const QString &name)
{
    for (const core::StockLedgerRow &row : r.rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

core::StockLedgerResult build(const QList<core::StockMoveEntry> &moves,
        const QList<core::Product> &products, bool ingredients = true)
{
    // The period spans every time at() can give, so no movement in these tests falls outside it.
    return core::buildStockLedger(ingredients, moves, products, {at(0), at(59)}, false);
}

TEST(StockLedger, CountsEachMovementByItsReasonAndSign)
{
    struct Case
    {
        const char *reason;
        qint64 change;
        // Expected receive, sale and waste are amounts without sign, while adjust keeps its sign:
        // -2 stays -2, but a waste of -3 is counted as 3.
        qint64 receive, sale, adjust, waste;
    };
    // The reason is not enough by itself. A sale word with +2 counts as received, a receiving word
    // with -4 as sold, and an empty or unknown reason as received when positive and adjusted when
    // negative. A stock count is an adjustment even at +7.
    const Case cases[] = {
            {"ປັບ ເສຍຫາຍ", -3, 0, 0, 0, 3}, // waste words come before adjust words
            {"ຍົກເລີກ ຂາຍ", 2, 2, 0, 0, 0},
            {"ຮັບເຂົ້າ", -4, 0, 4, 0, 0},
            {"", -2, 0, 0, -2, 0},
            {"", 2, 2, 0, 0, 0},
            {"ອື່ນໆ", -5, 0, 0, -5, 0},
            {"ຂາຍອອກ (Delivery)", -1, 0, 1, 0, 0},
            {"ຂາຍອອກ (Delivery)", 1, 1, 0, 0, 0},
            {"ຂອງເສຍ", 4, 4, 0, 0, 0}, // a positive waste is received stock
            {"ນັບສະຕັອກຈິງ (ປັບ) — ນຳເຂົ້າ Excel", 7, 0, 0, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.reason) + " " + std::to_string(c.change));
        const auto r = build({mv(u"a"_s, c.change, QString::fromUtf8(c.reason), 1, 10)},
                {tracked(u"a"_s, u"A"_s, 0)});
        ASSERT_EQ(r.rows.size(), 1);
        const core::StockLedgerRow &row = r.rows[0];
        EXPECT_EQ(row.receive, c.receive);
        EXPECT_EQ(row.sale, c.sale);
        EXPECT_EQ(row.adjust, c.adjust);
        EXPECT_EQ(row.waste, c.waste);
        // Opening is 10 from the movement, and whichever column took the change must move the
        // total by exactly that: waste 3 gives 7, adjust +7 gives 17.
        EXPECT_EQ(row.computedClosing(), 10 + c.change);
    }
    EXPECT_EQ(core::stockMoveKindLabel(core::StockMoveKind::Waste), u"ເສຍຫາຍ"_s);
    EXPECT_EQ(int(core::stockMoveKindOf(u"Restock", -1)), 0);
}

TEST(StockLedger, OpeningComesFromTheFirstMovementElseIsEstimated)
{
    // Movements deliberately out of date order: the oldest decides.
    const auto r = build(
            {
                    mv(u"p"_s, -1, u"ຂາຍອອກ (Sale)"_s, 20, 12, 11),
                    mv(u"p"_s, 5, u"ຮັບເຂົ້າ"_s, 5, 10, 15),
                    mv(u"n"_s, 2, u"ຮັບເຂົ້າ"_s, 3, std::nullopt, 12),
                    mv(u"e"_s, -3, u"ຂາຍ"_s, 9),
                    mv(u"e"_s, 5, u"ຮັບເຂົ້າ"_s, 4),
            },
            {tracked(u"p"_s, u"P"_s, 11), tracked(u"n"_s, u"N"_s, 12), tracked(u"e"_s, u"E"_s, 20)});
    const auto *p = rowNamed(r, u"P"_s);
    const auto *n = rowNamed(r, u"N"_s);
    const auto *e = rowNamed(r, u"E"_s);
    // Ends the test if a row is missing, since the lines below dereference all three pointers.
    ASSERT_TRUE(p && n && e);
    // The 10:05 movement is the oldest although listed second, so its previousStock of 10 is the
    // opening, not the 12 of the later one.
    EXPECT_EQ(p->opening, 10);
    EXPECT_FALSE(p->openingEstimated);
    EXPECT_EQ(p->closing, 11); // the newest movement's newStock
    EXPECT_EQ(p->moves.front().date, at(5));
    // 10 + 5 received - 1 sold = 14. The recorded closing is 11, so diff is 11 - 14 = -3.
    EXPECT_EQ(p->computedClosing(), 14);
    EXPECT_EQ(p->diff(), -3);
    // With no previousStock, the opening is worked back from the first movement: newStock 12 less
    // the change of 2.
    EXPECT_EQ(n->opening, 10);
    // Neither level is stored, so the opening is worked back from the product: stock 20 less the
    // net change of -3 + 5 = 2, flagged as estimated.
    EXPECT_EQ(e->opening, 18);
    EXPECT_TRUE(e->openingEstimated);
    EXPECT_EQ(e->closing, std::nullopt);
    // Without a recorded closing there is nothing to compare, so diff is 0 and not a mismatch.
    EXPECT_EQ(e->diff(), 0);
}

TEST(StockLedger, RowsKeysNamesAndOrder)
{
    core::Product withVariants(u"v"_s, u"Shirt"_s, testmoney::kip(100), u"Wear"_s, QString());
    withVariants.stock = 99; // not used: the variants hold the stock
    withVariants.variants = {core::ProductVariant(u"M"_s, u"Red"_s, 3, QString(), {}, {}),
            core::ProductVariant(u"L"_s, u"Red"_s, 4, QString(), {}, {})};
    core::Product untracked(u"u"_s, u"Untracked"_s, testmoney::kip(100), u"Food"_s, QString());
    core::Product ingredient = tracked(u"i"_s, u"Milk"_s, 10);
    ingredient.isIngredient = true;
    const QList<core::Product> products = {tracked(u"z"_s, u"Zed"_s, 7, 2), withVariants, untracked,
            ingredient, tracked(u"c"_s, u"Cup"_s, 50, 1.5)};
    // The first movement's product is not in the list, so its row takes its name from the
    // movement. The third changes nothing yet records 50 after 48, which creates the one mismatch.
    const QList<core::StockMoveEntry> moves = {
            mv(u"gone"_s, -2, u"ຂາຍ"_s, 1, 5, 3),
            mv(u"c"_s, -2, u"ຂາຍ"_s, 2, 50, 48),
            mv(u"c"_s, 0, u"ຂາຍ"_s, 3, 48, 50),
            mv(u"i"_s, -1, u"ຂາຍ"_s, 4, 11, 10),
    };

    const auto without = build(moves, products, false);
    QStringList names;
    for (const auto &row : without.rows)
        names << row.name;
    // Active rows by name (code units: "C" < "m"), then inactive ones; the ingredient and the
    // untracked product without movements get none.
    EXPECT_EQ(names, (QStringList{u"Cup"_s, u"moved gone"_s, u"Shirt"_s, u"Zed"_s}));

    const auto *cup = rowNamed(without, u"Cup"_s);
    EXPECT_EQ(cup->closing, 50);
    EXPECT_EQ(cup->computedClosing(), 48);
    EXPECT_EQ(cup->diff(), 2);
    EXPECT_TRUE(cup->hasDiff());
    const auto *gone = rowNamed(without, u"moved gone"_s);
    EXPECT_EQ(gone->cost, core::UnitCost(0));
    EXPECT_EQ(gone->category, QString());
    // The variants' 3 + 4, not the product's own 99.
    EXPECT_EQ(rowNamed(without, u"Shirt"_s)->opening, 7);
    const auto *zed = rowNamed(without, u"Zed"_s);
    // No movements: current stock serves as both opening and computed closing, and no closing is
    // recorded.
    EXPECT_EQ(zed->opening, 7);
    EXPECT_EQ(zed->computedClosing(), 7);
    EXPECT_FALSE(zed->closing);

    // Only Cup has a diff. The removed product agrees with its record: 5 - 2 = 3.
    EXPECT_EQ(without.diffCount(), 1);
    EXPECT_EQ(without.totalSale(), 4);
    // Valued at the computed closing: Cup 48 * 1.5 = 72 plus Zed 7 * 2 = 14 makes 86. The recorded
    // 50 would have given 89. The other two rows have no cost.
    EXPECT_EQ(without.totalValue(u"LAK"_s), base::Money::ofUnits(48 * 3 / 2 + 7 * 2, u"LAK"_s));
    EXPECT_EQ(without.totalClosing(), 48 + 3 + 7 + 7);

    const auto with = build(moves, products, true);
    ASSERT_TRUE(rowNamed(with, u"Milk"_s));
    // Including ingredients adds Milk and its one sale to the earlier 4.
    EXPECT_EQ(with.totalSale(), 5);
}

TEST(StockLedger, NegativeClosingHasANegativeValue)
{
    const auto r = build({mv(u"a"_s, -5, u"ຂາຍ"_s, 1, 2, -3)}, {tracked(u"a"_s, u"A"_s, -3, 100)});
    // Opening 2 less 5 sold is -3, times 100 is -300: oversold stock lowers the total and is not
    // cut off at zero.
    EXPECT_EQ(r.totalValue(u"LAK"_s), base::Money::ofUnits(-300, u"LAK"_s));
}

TEST(StockMoveEntry, ReadsDocumentsLeniently)
{
    const auto read = [](const char *json) {
        return core::StockMoveEntry::fromMap(base::parseJson(QByteArray(json)));
    };
    const auto iso = read(R"({"productId": "p1", "date": "2025-03-01T10:00:00.000",
            "quantityChange": -0.75, "previousStock": 9.75, "reason": "ຂາຍອອກ (Sale): ລາເຕ້",
            "userId": "Noy", "supplier": 5})");
    ASSERT_TRUE(iso);
    // Fractions are cut toward zero, not rounded: -0.75 becomes 0, 9.75 becomes 9, and -2.9
    // further down becomes -2.
    EXPECT_EQ(iso->quantityChange, 0);
    EXPECT_EQ(iso->previousStock, 9);
    // A missing level stays unset and does not become 0, since the ledger treats an unknown level
    // differently from an empty shelf.
    EXPECT_EQ(iso->newStock, std::nullopt);
    EXPECT_EQ(iso->productName, QString());
    // A number where text is expected is read as its text, unlike text in a number field, which
    // gives 0.
    EXPECT_EQ(iso->supplier, u"5"_s);
    EXPECT_EQ(iso->date, at(0));

    const qint64 ms = at(0).toMs();
    const auto ts = core::StockMoveEntry::fromMap(base::Json{{"productId", "p1"},
            {"date", base::Json{{"__ts", ms}}}, {"quantityChange", "3"}, {"newStock", -2.9}});
    ASSERT_TRUE(ts);
    // The timestamp form, milliseconds under "__ts", gives the same moment as the ISO text read in
    // local time.
    EXPECT_EQ(ts->date, iso->date);
    EXPECT_EQ(ts->quantityChange, 0); // text is not a number
    EXPECT_EQ(ts->newStock, -2);

    // Product id and a readable date are the two things a movement cannot do without; if either is
    // missing, empty or unreadable, no entry is returned.
    EXPECT_FALSE(read(R"({"productId": "", "date": "2025-03-01T10:00:00"})"));
    EXPECT_FALSE(read(R"({"productName": "x", "date": "2025-03-01T10:00:00"})"));
    EXPECT_FALSE(read(R"({"productId": "p", "date": "yesterday"})"));
    EXPECT_FALSE(read(R"({"productId": "p"})"));
}

TEST(StockBreakdown, SplitsIntoPackUnitsLargestFirst)
{
    struct Case
    {
        double stock;
        QList<core::ProductUnit> units;
        const char *expected;
    };
    const core::ProductUnit box(u"box"_s, {}, 12, QString());
    const core::ProductUnit pack(u"pack"_s, {}, 6, QString());
    const core::ProductUnit empty(u"none"_s, {}, 0, QString());
    const Case cases[] = {
            {27, {pack, box}, "= 2 box 3"},
            {30, {box, pack}, "= 2 box 1 pack"},
            {5, {box}, "= 5"},
            {12, {box, empty}, "= 1 box"},
            {0, {box}, ""},
            {-4, {box}, ""},
            {9, {}, ""},
    };
    for (const Case &c : cases) {
        core::Product p = tracked(u"a"_s, u"A"_s, c.stock);
        p.units = c.units;
        EXPECT_EQ(core::stockBreakdown(p), QString::fromUtf8(c.expected)) << c.stock;
    }
}

// A stored movement's date text: the program's own shape (read by hand) and the other shapes
// the reader accepts, to the microsecond, in Vientiane time unless the text names a zone.
struct MoveDateCase
{
    const char *text;
    // Expected: local or UTC wall time, microseconds past the second; no date for none.
    QDate date;
    // Whole seconds only; the fraction of the text goes into micro in full, so .5 is 500000.
    QTime time;
    qint64 micro;
    // True when the text names a zone, be it Z or an offset, and then also expected from isUtc().
    bool utc;
    qint64 offsetMinutes; // subtracted from a UTC wall time
};

// Builds the expected instant apart from the reader. For 10:20:30+07:00 the offset is 420 minutes,
// giving 03:20:30 UTC; for -0530 it is -330, and subtracting it gives 15:50:30. Rows without a
// zone use the process's local time, which must match the zone the reader assumes.
qint64 expectedMoveMicros(const MoveDateCase &c)
{
    const QDateTime wall(c.date, c.time, c.utc ? Qt::UTC : Qt::LocalTime);
    return (wall.toMSecsSinceEpoch() - c.offsetMinutes * 60 * 1000) * 1000 + c.micro;
}

TEST(StockMoveEntryDate, ReadsEveryShapeOfTextItAcceptsAndRefusesTheRest)
{
    const QDate march1(2025, 3, 1);
    // Beyond plain ISO the accepted texts include a space for the T, a comma before the fraction,
    // a missing time or seconds, and the compact form. Digits after the sixth are cut: .123456789
    // gives 123456. February 29 passes in 2024 and is refused in 2025.
    const MoveDateCase cases[] = {
            {"2025-03-01T00:00:00.000000", march1, QTime(0, 0), 0, false, 0}, // a Vientiane month's edge
            {"2025-02-28T23:59:59.999999", QDate(2025, 2, 28), QTime(23, 59, 59), 999999, false, 0},
            {"2025-03-01T10:20:30", march1, QTime(10, 20, 30), 0, false, 0},
            {"2025-03-01T10:20:30.5", march1, QTime(10, 20, 30), 500000, false, 0},
            {"2025-03-01 10:20:30,25", march1, QTime(10, 20, 30), 250000, false, 0},
            {"2025-03-01T10:20:30.000123", march1, QTime(10, 20, 30), 123, false, 0},
            {"2025-03-01T10:20:30.123456789", march1, QTime(10, 20, 30), 123456, false, 0},
            {"2024-02-29T10:00:00.000", QDate(2024, 2, 29), QTime(10, 0), 0, false, 0},
            {"2025-03-01", march1, QTime(0, 0), 0, false, 0},
            {"20250301T102030", march1, QTime(10, 20, 30), 0, false, 0},
            {"2025-03-01T10:20", march1, QTime(10, 20), 0, false, 0},
            {"2025-03-01T10:20:30.5Z", march1, QTime(10, 20, 30), 500000, true, 0},
            {"2025-03-01T10:20:30+07:00", march1, QTime(10, 20, 30), 0, true, 7 * 60},
            {"2025-03-01T10:20:30.250-0530", march1, QTime(10, 20, 30), 250000, true, -(5 * 60 + 30)},
            // Refused: no such day or time, a bare separator, anything after the time.
            {"2025-02-29T10:00:00", {}, {}, 0, false, 0},
            {"2025-03-01T24:00:00", {}, {}, 0, false, 0},
            {"2025-03-01T10:60:00", {}, {}, 0, false, 0},
            {"0000-03-01T10:00:00", {}, {}, 0, false, 0},
            {"2025-03-01T10:20:30.", {}, {}, 0, false, 0},
            {"2025-03-01T10:20:30.5x", {}, {}, 0, false, 0},
            {"2025-03-01T10:20:30 ", {}, {}, 0, false, 0},
            {"2025-03-01T10:20:30+24:00", {}, {}, 0, false, 0},
            {"2025-03-01X10:20:30", {}, {}, 0, false, 0},
            {"2025-3-01T10:20:30", {}, {}, 0, false, 0},
            {"", {}, {}, 0, false, 0},
    };
    for (const MoveDateCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<core::StockMoveEntry> read =
                core::StockMoveEntry::fromMap(base::Json{{"productId", "p1"}, {"date", c.text}});
        // A default QDate is invalid and marks the rows that must be refused; they have no instant
        // to compare, so the loop moves on.
        if (!c.date.isValid()) {
            EXPECT_FALSE(read.has_value());
            continue;
        }
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->date.micros(), expectedMoveMicros(c));
        EXPECT_EQ(read->date.isUtc(), c.utc);
    }
}

} // namespace
