// The stock ledger screen on real widgets over a SQLite store, on an injected clock.

#include "base/error.h"
#include "support/money_values.h"
#include "data/stock/stock_ledger_reader.h"
#include "ui/stock/stock_ledger_screen.h"
#include "ui/stock/stock_room_fixture.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Checks the ledger screen's range, totals, filters, product card, export and load order against
// stored movements and stand-alone sources. The fixture fixes the clock in March 2026, and open()
// pushes a screen fed by the SQLite-backed reader unless a test passes its own source. Products
// and movements are written separately, so a test can make a recorded balance disagree with the
// stock. A source that throws and one that answers late cover failure and overlapping loads.
class FailingLedger final : public core::StockLedgerSource
{
public:
    QCoro::Task<core::StockLedgerResult> load(QString, core::StockLedgerRange, bool) override
    {
        throw base::Error(u"ອ່ານບໍ່ໄດ້"_s, u"test"_s);
        // Never reached, but a function is a coroutine only if its body contains a co_ keyword.
        // With it, the error is raised when the result is awaited; without it, it would leave the
        // plain call to load().
        co_return {};
    }
};

class StockLedger : public uitest::StockRoomTest
{
protected:
    void SetUp() override
    {
        StockRoomTest::SetUp();
        // Fixes "now" at 15:00 on 10 March 2026, local time, so the month so far runs from 1 to 10
        // March and last month is February.
        clock.setNowMs(QDateTime(QDate(2026, 3, 10), QTime(15, 0)).toMSecsSinceEpoch());
    }
    // Without a source the fixture's reader is used. The source is handed on by reference, so it
    // has to live as long as the screen may load from it.
    ui::StockLedgerScreen *open(core::StockLedgerSource *source = nullptr)
    {
        auto *screen = new ui::StockLedgerScreen(u"s1"_s, u"Shop"_s, finance.code(),
                source ? *source : reader, clock,
                [this](core::StockLedgerRange, QList<core::StockLedgerRow> rows,
                        QString shop) -> QCoro::Task<> {
                    QStringList names;
                    for (const auto &r : rows)
                        names << r.name;
                    // Each export is recorded as the row names joined by commas, then "@" and the
                    // shop, for example "Apple@Shop". This shows which rows were passed on after
                    // filtering.
                    exported << names.join(u',') + u"@"_s + shop;
                    co_return;
                });
        ui::Navigator::of(root.get())->push(screen);
        settle();
        return screen;
    }
    core::Product item(const QString &id, const QString &name, const QString &category, double stock, double cost = 0)
    {
        core::Product p(id, name, testmoney::kip(1000), category, {});
        p.trackStock = true;
        p.stock = stock;
        p.cost = core::UnitCost(cost);
        return p;
    }
    // Writes the movement document directly and leaves the product's stock alone, so a test must
    // save a matching stock itself. The two balances are left out of the document, not stored as
    // null, when they are not given.
    void move(const QString &productId, qint64 change, const QString &date, const char *reason = "ຮັບເຂົ້າ (Restock)",
            std::optional<qint64> newStock = std::nullopt, std::optional<qint64> previous = std::nullopt)
    {
        Json m = {{"productId", productId.toStdString()}, {"productName", "x"}, {"quantityChange", change},
                {"reason", reason}, {"userId", "ຄັງ"}, {"date", date.toStdString()}};
        if (newStock)
            m["newStock"] = *newStock;
        if (previous)
            m["previousStock"] = *previous;
        shop->documents().addDoc(u"stock_movements"_s, m);
    }
    QString stat(const char *key)
    {
        auto *box = root->findChild<QWidget *>(u"ledger-stat-"_s + QLatin1String(key));
        auto *value = box ? box->findChild<QLabel *>(u"ledger-stat-value"_s) : nullptr;
        return value ? value->text() : u"<none>"_s;
    }
    // Counts up from ledger-row-0 and stops at the first number without a widget, so it relies on
    // rows being numbered without gaps in display order.
    QStringList listed()
    {
        QStringList out;
        for (int i = 0;; ++i) {
            auto *row = root->findChild<QWidget *>(u"ledger-row-%1"_s.arg(i));
            if (!row)
                return out;
            out << row->findChild<QLabel *>(u"ledger-row-name"_s)->text();
        }
    }
    QString cardText(const char *line)
    {
        auto *w = root->findChild<QWidget *>(QString::fromLatin1(line));
        auto *value = w ? w->findChild<QLabel *>(u"card-line-value"_s) : nullptr;
        return value ? value->text() : u"<none>"_s;
    }

    // Built from the base fixture's members, which exist before this one is initialised.
    data::StockLedgerReader reader{firestore, finance};
    QStringList exported;
};

} // namespace

TEST_F(StockLedger, TheMonthSoFarWithTheEndDaysLastSecondInside)
{
    saveProduct(item(u"a"_s, u"Apple"_s, u"Fruit"_s, 20, 100));
    saveProduct(item(u"b"_s, u"Bread"_s, u"Bakery"_s, 48));
    // The time lies half a second before midnight on the last day and later than the clock's
    // 15:00. It still has to count, so the range ends with the day and not with the present
    // moment.
    move(u"a"_s, 5, u"2026-03-10T23:59:59.500"_s);
    move(u"a"_s, 7, u"2026-02-28T10:00:00.000"_s); // before the range
    move(u"b"_s, -5, u"2026-03-05T09:00:00.000"_s, "ປັບຍອດ (ນັບໃໝ່)", 50, 53); // recorded 50, 53 − 5 = 48
    open();
    EXPECT_EQ(labelText("ledger-range"), u"01/03/2026 – 10/03/2026"_s);
    // Just the 5 of 10 March is received in the range; the 7 of 28 February falls before it.
    EXPECT_EQ(stat("receive"), u"5"_s);
    EXPECT_EQ(stat("adjust"), u"-5"_s);
    EXPECT_EQ(labelText("ledger-diff-note"), u"⚠️ ມີ 1 ລາຍການ ຍອດບໍ່ກົງກັບທີ່ບັນທຶກໄວ້ (ກົດເບິ່ງລາຍລະອຽດ)"_s);
    EXPECT_FALSE(root->findChild<QWidget *>(u"ledger-truncated"_s));
    EXPECT_EQ(listed(), (QStringList{u"Apple"_s, u"Bread"_s}));

    // Bread: a product without cost, −5 on the card, red −5 on its line, the difference box.
    auto *breadRow = root->findChild<QWidget *>(u"ledger-row-1"_s);
    // Bread was saved with cost 0, so its row has no value label at all instead of showing a zero.
    EXPECT_FALSE(breadRow->findChild<QLabel *>(u"ledger-row-value"_s));
    EXPECT_TRUE(breadRow->findChild<QLabel *>(u"ledger-row-minis"_s)->text().contains(u"ປັບ -5"_s));
    EXPECT_TRUE(breadRow->findChild<QLabel *>(u"ledger-row-minis"_s)->text().endsWith(u"⚠️"_s));
    click(u"ledger-row-1"_s);
    EXPECT_EQ(cardText("stock-card-adjust"), u"-5"_s);
    auto *line = root->findChild<QWidget *>(u"stock-card-line-0"_s);
    ASSERT_TRUE(line);
    // The movement line uses the true minus sign U+2212, while the totals and the card use a plain
    // hyphen, so the two texts are not interchangeable.
    EXPECT_EQ(line->findChild<QLabel *>(u"stock-card-change"_s)->text(), u"\u22125"_s);
    // With a single movement in the range, the balance after that line is also the closing
    // balance.
    EXPECT_EQ(line->findChild<QLabel *>(u"stock-card-balance"_s)->text(), cardText("stock-card-closing"));
    EXPECT_EQ(labelText("stock-card-diff"),
            u"⚠️ ຍອດບໍ່ກົງ: ບັນທຶກໄວ້ 50 · ຄິດໄດ້ 48 (ຕ່າງ 2)\nອາດມີການແກ້ສະຕັອກໂດຍບໍ່ຜ່ານລະບົບ"_s);
    EXPECT_FALSE(root->findChild<QWidget *>(u"stock-card-value"_s));
}

TEST_F(StockLedger, SearchAndChipsNarrowTheListAndTheExportNotTheTotals)
{
    saveProduct(item(u"a"_s, u"Apple"_s, u"Fruit"_s, 20, 100));
    saveProduct(item(u"b"_s, u"Bread"_s, u"Bakery"_s, 3));
    core::Product salt = item(u"s"_s, u"Salt"_s, u"Kitchen"_s, 9);
    salt.isIngredient = true;
    saveProduct(salt);
    move(u"a"_s, 5, u"2026-03-02T10:00:00.000"_s);
    move(u"s"_s, -1, u"2026-03-02T11:00:00.000"_s, "ຂາຍອອກ (Sale)");
    open();
    const QString totalBefore = stat("closing");
    // The lower-case text matches Apple's category "Fruit", not its name, so the search covers
    // categories and ignores case.
    root->findChild<QLineEdit *>(u"ledger-search"_s)->setText(u"fruit"_s);
    settle();
    EXPECT_EQ(listed(), QStringList{u"Apple"_s});
    EXPECT_EQ(stat("closing"), totalBefore);
    click(u"ledger-export"_s);
    EXPECT_EQ(exported, QStringList{u"Apple@Shop"_s});

    root->findChild<QLineEdit *>(u"ledger-search"_s)->clear();
    click(u"ledger-only-moved"_s);
    // Apple and Salt have movements in March and Bread has none. The ingredient carries its mark
    // in front of the name.
    EXPECT_EQ(listed(), (QStringList{u"Apple"_s, u"🥩 Salt"_s}));
    click(u"ledger-ingredients"_s);
    EXPECT_EQ(listed(), QStringList{u"Apple"_s});
    // Switching ingredients off takes Salt out of the list, and its sale of 1 is not in the total
    // either.
    EXPECT_EQ(stat("sale"), u"0"_s);

    // Bread has no movement: its card has the opening, nothing moved, and closes where it opened.
    click(u"ledger-only-moved"_s);
    // The row number is looked up by name, so the test does not depend on how the list is sorted.
    const int bread = listed().indexOf(u"Bread"_s);
    ASSERT_GE(bread, 0);
    click(u"ledger-row-%1"_s.arg(bread));
    EXPECT_TRUE(shown(u"stock-card-none"_s));
    EXPECT_EQ(cardText("stock-card-receive"), u"+0"_s);
    // The sign belongs to the line and not to the number, so a sale line without sales reads −0
    // and a receive line +0.
    EXPECT_EQ(cardText("stock-card-sale"), u"\u22120"_s);
    EXPECT_EQ(cardText("stock-card-closing"), cardText("stock-card-opening"));
}

TEST_F(StockLedger, QuickMonthsTruncationAndAFailedRead)
{
    saveProduct(item(u"a"_s, u"Apple"_s, u"Fruit"_s, 0));
    shop->atomically([&] {
        // i % 28 spreads the movements over 1 to 28 February. The added seconds reach 3,999, a
        // little over an hour past 08:00, so each stays on its own day.
        for (int i = 0; i < 4000; ++i)
            move(u"a"_s, 1, QDateTime(QDate(2026, 2, 1 + i % 28), QTime(8, 0)).addSecs(i).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
    });
    auto *screen = open();
    // March has no movements here, so the notice must be absent until February is chosen.
    EXPECT_FALSE(root->findChild<QWidget *>(u"ledger-truncated"_s));
    click(u"ledger-last-month"_s);
    EXPECT_EQ(labelText("ledger-range"), u"01/02/2026 – 28/02/2026"_s);
    // The notice is expected although the total still counts all 4,000 movements.
    EXPECT_TRUE(shown(u"ledger-truncated"_s));
    EXPECT_EQ(stat("receive"), u"4,000"_s);
    click(u"ledger-this-month"_s);
    EXPECT_EQ(screen->model().range().start.toQDateTime().date(), QDate(2026, 3, 1));
    // The first screen is removed before the next is opened, because the lookups search from the
    // root by name and could otherwise find the old widgets.
    ui::Navigator::of(root.get())->pop();
    settle();

    FailingLedger failing;
    open(&failing);
    EXPECT_EQ(labelText("ledger-error"), u"ໂຫລດຂໍ້ມູນບໍ່ໄດ້: ອ່ານບໍ່ໄດ້"_s);
    EXPECT_FALSE(shown(u"ledger-header"_s));
}

namespace {

// Each load answers after its own delay on the manual clock, naming its range's first day.
class SlowLedger final : public core::StockLedgerSource
{
public:
    explicit SlowLedger(base::ManualClock &clock)
        : _clock(clock)
    { }
    QCoro::Task<core::StockLedgerResult> load(QString, core::StockLedgerRange range, bool) override
    {
        // The delay is taken before waiting, so delays go to loads in the order they start, not
        // the order they finish. With the list used up, a load waits 0.
        const qint64 wait = delays.isEmpty() ? 0 : delays.takeFirst();
        co_await base::delay(_clock, wait);
        core::StockLedgerResult r;
        core::StockLedgerRow row;
        row.name = range.start.toQDateTime().toString(u"MM"_s);
        r.rows = {row};
        r.range = range;
        co_return r;
    }
    QList<qint64> delays;

private:
    base::ManualClock &_clock;
};

} // namespace

TEST_F(StockLedger, OnlyTheLatestLoadIsShownAndAFailedExportIsShown)
{
    SlowLedger slow(clock);
    // One delay for each load in turn: 0 for the opening, 500 for February and 10 for March.
    slow.delays = {0, 500, 10};
    ui::StockLedgerScreen *screen = open(&slow);
    clock.advance(1);
    settle();
    screen->model().quickRange(1); // February, slow
    screen->model().quickRange(0); // March, quick
    // 20 is past March's 10 but short of February's 500, so just the later request has answered.
    // The further 600 lets February answer as well.
    clock.advance(20);
    settle();
    EXPECT_EQ(listed(), QStringList{u"03"_s});
    clock.advance(600);
    settle();
    EXPECT_EQ(listed(), QStringList{u"03"_s}); // the slower earlier load is dropped
    ui::Navigator::of(root.get())->pop();
    settle();

    auto *failing = new ui::StockLedgerScreen(u"s1"_s, u"Shop"_s, finance.code(), reader, clock,
            [](core::StockLedgerRange, QList<core::StockLedgerRow>, QString) -> QCoro::Task<> {
                throw base::Error(u"ບັນທຶກໄຟລ໌ບໍ່ໄດ້"_s, u"disk full"_s);
                // Makes the lambda a coroutine, so the error reaches the screen when the export is
                // awaited.
                co_return;
            });
    ui::Navigator::of(root.get())->push(failing);
    settle();
    click(u"ledger-export"_s);
    EXPECT_EQ(labelText("actionTitle"), u"Export ບໍ່ໄດ້"_s);
}
