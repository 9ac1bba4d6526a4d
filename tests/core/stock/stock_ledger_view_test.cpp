// The stock ledger screen's ranges, query bounds, listed rows and card texts.

#include "core/stock/stock_ledger_view.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// No zone is passed, so Qt reads the date and time as local. The expected days therefore hold in
// whatever zone the test machine runs.
QDateTime localAt(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Converts back to local time before printing, to undo whatever zone the stored value is in.
// Qt::ISODate prints whole seconds, so an end of day with a fraction still reads 23:59:59 here.
QString isoOf(const core::DateTime &t)
{
    return t.toQDateTime().toLocalTime().toString(Qt::ISODate);
}

// The change carries its own sign, and the movements built here differ in time only by the minute.
// That gives the stock card a known order and a known time text.
core::StockMoveEntry moved(const char *reason, qint64 change, int minute)
{
    core::StockMoveEntry e;
    e.productId = u"p"_s;
    e.reason = QString::fromUtf8(reason);
    e.quantityChange = change;
    e.date = core::DateTime::fromQDateTime(localAt(2026, 3, 2, 9, minute));
    return e;
}

} // namespace

TEST(StockLedgerView, RangesAreWholeDays)
{
    struct Case
    {
        QDateTime now;
        int back;
        const char *start, *end;
    };
    // A month back is counted in calendar months: January 2026 goes to December 2025, and 31 March
    // 2024 goes to the whole of February up to the 29th instead of spilling into March. With 0
    // months back the range stops at the end of today, so 10 March gives 1 to 10 March and not the
    // full month.
    const Case cases[] = {
            {localAt(2026, 3, 1, 8), 0, "2026-03-01T00:00:00", "2026-03-01T23:59:59"},
            {localAt(2026, 1, 15), 1, "2025-12-01T00:00:00", "2025-12-31T23:59:59"},
            {localAt(2024, 3, 31), 1, "2024-02-01T00:00:00", "2024-02-29T23:59:59"},
            {localAt(2026, 3, 10), 0, "2026-03-01T00:00:00", "2026-03-10T23:59:59"},
    };
    for (const Case &c : cases) {
        const core::StockLedgerRange r = core::quickLedgerRange(c.now, c.back);
        EXPECT_EQ(isoOf(r.start), QString::fromLatin1(c.start));
        EXPECT_EQ(isoOf(r.end), QString::fromLatin1(c.end));
    }
    EXPECT_EQ(isoOf(core::defaultLedgerRange(localAt(2026, 3, 1)).end), u"2026-03-01T23:59:59"_s);
    const core::StockLedgerRange picked = core::pickedLedgerRange(QDate(2025, 5, 2), QDate(2025, 5, 4));
    EXPECT_EQ(core::ledgerRangeText(picked), u"02/05/2025 – 04/05/2025"_s);

    // The bounds are text because stored dates are compared as strings. The end carries six
    // fraction digits: with only ".999" a stored ".999123" would sort after it and fall out of the
    // last day.
    const core::LedgerQueryBounds b = core::ledgerQueryBounds(picked);
    EXPECT_EQ(b.start, u"2025-05-02T00:00:00.000"_s);
    EXPECT_EQ(b.end, u"2025-05-04T23:59:59.999999"_s);
    // Stored dates of the end day's last second compare inside as text.
    EXPECT_LE(u"2025-05-04T23:59:59.500"_s, b.end);
    EXPECT_LE(u"2025-05-04T23:59:59.999123"_s, b.end);
    EXPECT_GT(u"2025-05-05T00:00:00.000"_s, b.end);
}

TEST(StockLedgerView, AMovementConcernsTheLedgerWhenItWasShownOrNowFallsInItsDays)
{
    core::StockLedgerResult shown;
    shown.range = core::pickedLedgerRange(QDate(2025, 5, 2), QDate(2025, 5, 4));
    // Only m1 was on screen. A shown id concerns the ledger whatever its date is now, since its
    // old row must change. An id not shown counts only if its date lies inside the bounds, both
    // ends included, and std::nullopt stands for a movement that no longer exists.
    shown.movementIds = {u"m1"_s};
    const struct
    {
        const char *name;
        QString id;
        std::optional<QString> date;
        bool concerns;
    } cases[] = {
            {"shown, now dated out of the range", u"m1"_s, u"2025-06-01T08:00:00.000"_s, true},
            {"shown, now gone", u"m1"_s, std::nullopt, true},
            {"new, the first day's first moment", u"m2"_s, u"2025-05-02T00:00:00.000"_s, true},
            {"new, the moment before", u"m2"_s, u"2025-05-01T23:59:59.999999"_s, false},
            {"new, the last day's last microsecond", u"m2"_s, u"2025-05-04T23:59:59.999999"_s, true},
            {"new, the next day", u"m2"_s, u"2025-05-05T00:00:00.000"_s, false},
            {"gone, never shown", u"m3"_s, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::ledgerShowsMovement(shown, c.id, c.date), c.concerns);
    }
}

TEST(StockLedgerView, SearchAndOnlyMovedNarrowTheRowsNotTheTotals)
{
    core::StockLedgerResult result;
    core::StockLedgerRow tea;
    tea.name = u"Tea"_s;
    tea.category = u"Drink"_s;
    // Tea has a movement and rice has only an opening figure, so the two flags below separate
    // them.
    tea.receive = 3;
    core::StockLedgerRow rice;
    rice.name = u"Rice"_s;
    rice.category = u"Food"_s;
    rice.opening = 7;
    result.rows = {tea, rice};
    // The search is trimmed, ignores case and also looks at the category: " FOOD " finds Rice
    // through "Food".
    EXPECT_EQ(core::visibleLedgerRows(result, u" FOOD "_s, false).size(), 1);
    EXPECT_EQ(core::visibleLedgerRows(result, {}, true).front().name, u"Tea"_s);
    EXPECT_EQ(core::visibleLedgerRows(result, u"x"_s, false).size(), 0);
    // The total is taken from the full result, so rice's 7 stays in it whatever rows a search
    // leaves visible.
    EXPECT_EQ(result.totalOpening(), 7);
}

TEST(StockLedgerView, FiguresAndTheStockCard)
{
    struct Case
    {
        qint64 value;
        core::LedgerSign sign;
        const char *text;
    };
    // Signed follows the value's own sign and uses a plain hyphen, while Plus and Minus put a
    // fixed sign before an amount given as positive. Zero gets no sign in either style, and
    // thousands are grouped.
    for (const Case &c : {Case{-5, core::LedgerSign::Signed, "-5"}, Case{5, core::LedgerSign::Signed, "+5"},
                 Case{0, core::LedgerSign::Signed, "0"}, Case{4, core::LedgerSign::Minus, "\u22124"},
                 Case{0, core::LedgerSign::Plus, "0"}, Case{1200, core::LedgerSign::Plus, "+1,200"}})
        EXPECT_EQ(core::ledgerMini(c.value, c.sign), QString::fromUtf8(c.text)) << c.text;

    core::StockLedgerRow row;
    row.opening = 10;
    for (const core::StockMoveEntry &m : {moved("ຮັບເຂົ້າ (Restock)", 5, 1), moved("ຂາຍອອກ (Sale)", -3, 2),
                 moved("ປັບຍອດ (ນັບໃໝ່)", -5, 3)}) {
        // The row needs both calls: add() feeds the totals behind computedClosing(), and the moves
        // list feeds the card's lines.
        row.add(core::stockMoveKindOf(m.reason, m.quantityChange), m.quantityChange);
        row.moves.append(m);
    }
    const QList<core::StockCardLine> lines = core::stockCardLines(row);
    ASSERT_EQ(lines.size(), 3);
    // The running balance goes 10, 15, 12, 7, and its last value must agree with the closing
    // computed from the totals.
    EXPECT_EQ(lines.back().balance, core::ledgerFigure(row.computedClosing()));
    EXPECT_EQ(lines[2].change, u"\u22125"_s);
    EXPECT_FALSE(lines[2].incoming);
    EXPECT_EQ(lines[0].time, u"02/03/26 09:01"_s);
    EXPECT_EQ(lines[0].reason, u"ຮັບເຂົ້າ (Restock)"_s);

    row.closing = 50;
    // Solves closing = opening + receive - sale + adjust - waste for the opening, so the computed
    // closing is 48 whatever the movements above added.
    row.opening = 48 - row.receive + row.sale - row.adjust + row.waste;
    EXPECT_EQ(core::stockCardDiffText(row), u"⚠️ ຍອດບໍ່ກົງ: ບັນທຶກໄວ້ 50 · ຄິດໄດ້ 48 (ຕ່າງ 2)\nອາດມີການແກ້ສະຕັອກໂດຍບໍ່ຜ່ານລະບົບ"_s);
    // Once the recorded and computed closings agree, the warning text is empty.
    row.closing = 48;
    EXPECT_EQ(core::stockCardDiffText(row), QString());
}
