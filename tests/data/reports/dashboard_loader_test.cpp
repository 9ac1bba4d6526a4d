// The dashboard's background loading over a real store: the first figures from the rollup
// and the live count, the detail of the period per branch, and stale loads left out.

#include "base/async.h"
#include "data/reports/dashboard_loader.h"
#include "data/reports/order_stats.h"
#include "data/reports/stats_fixture.h"
#include "core/sale/order.h"
#include "support/money_values.h"

namespace {

using base::Json;
using core::DayRange;
using statstest::StatsTest;
using testmoney::kip;

// Puts a loader over the base fixture's store, rollup and live count, with the clock time the
// tests pass in fixed at 10:00 on 15 March 2025. "Yesterday" is therefore the 14th, the day sale14
// fills. A test stores its sales, picks a period with choose, runs load, and then reads stats,
// detailFor and prevFor.
class DashboardLoad : public StatsTest
{
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        count = std::make_unique<data::OrderStats>(store());
        core::Product tea;
        tea.id = QStringLiteral("P1");
        tea.name = QStringLiteral("Tea");
        // Differs on purpose from the 100 that the sale lines carry, so the cost of goods shows
        // which of the two costs was used.
        tea.cost = core::UnitCost(1000);
        products = {tea};
        loader = std::make_unique<data::DashboardLoader>(
                firestore, *stats, *count, QStringLiteral("s1"), products, clock);
    }
    void TearDown() override
    {
        // The loader was built on *stats and *count, so it goes before the base fixture takes its
        // own objects down.
        loader.reset();
        StatsTest::TearDown();
    }
    void choose(const char *preset, std::optional<DayRange> range = std::nullopt)
    {
        const QString key = QString::fromLatin1(preset);
        // A range handed in wins; otherwise the preset's range is worked out from the fixed now.
        loader->setPeriod(key, range ? range : core::dashboard::presetRange(key, now), now);
    }
    void load()
    {
        testsupport::run(loader->loadStats(QStringLiteral("LAK")));
        // Gives work still queued when loadStats ends its turn, so that the figures can be read
        // straight after load.
        testsupport::spin();
    }
    // A sale of the 14th of March with its totals as a stored sale carries them.
    void sale14(const QString &id, double amount, Json extra = Json::object())
    {
        extra["totalAmount"] = amount;
        // Every sale made here falls at 11:00, which the hour figures of the detail test count on.
        sale(id, localMs(2025, 3, 14, 11), amount, std::move(extra));
    }

    QDateTime now{QDate(2025, 3, 15), QTime(10, 0)};
    std::unique_ptr<data::OrderStats> count;
    std::unique_ptr<data::DashboardLoader> loader;
    QList<core::Product> products;
};

// A period without sales is known to be zero: the figures are present, cover one day, and even the
// comparison exists. The next test is the counterpart, where nothing could be read and sales and
// bills are absent.
TEST_F(DashboardLoad, EmptyPeriodGivesZerosAndADay)
{
    choose("Today");
    load();
    ASSERT_TRUE(loader->stats());
    EXPECT_EQ(loader->stats()->sales, kip(0));
    EXPECT_EQ(loader->stats()->bills, 0);
    EXPECT_EQ(loader->stats()->days, 1);
    const auto detail = loader->detailFor(std::nullopt);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bills, 0);
    EXPECT_TRUE(detail->qty.isEmpty());
    EXPECT_TRUE(loader->prevFor(std::nullopt));
}

TEST_F(DashboardLoad, NoRollupAndNoCountGiveNoSales)
{
    // A closed box store yields no box, so the rollup has nothing to offer and only the live count
    // is left, which the text amount below then stops as well.
    boxes->close();
    sale14(QStringLiteral("INV-1"), 100);
    exec("UPDATE orders SET final_amount = 'x'"); // the count cannot sum it
    choose("Yesterday");
    load();
    ASSERT_TRUE(loader->stats());
    const data::DashboardStats &s = *loader->stats();
    // Absent, not zero: sales and bills have no value when neither source answers, while the plain
    // figures below fall back to zero and days to 0.
    EXPECT_FALSE(s.sales);
    EXPECT_FALSE(s.bills);
    EXPECT_TRUE(s.cogs.isZero());
    EXPECT_TRUE(s.cash.isZero());
    EXPECT_DOUBLE_EQ(s.ccy.thbCogsKip, 0);
    EXPECT_EQ(s.days, 0);
}

TEST_F(DashboardLoad, DetailOfThePeriod)
{
    sale14(QStringLiteral("INV-1"), 500, {{"tableName", "Table A1"}});
    sale14(QStringLiteral("INV-2"), 300, {{"tableName", "Tbl 3"}, {"branchId", "B1"}});
    sale14(QStringLiteral("INV-3"), 200, {{"tableName", "table 3"}, {"branchId", "B1"}});
    sale14(QStringLiteral("INV-4"), 100000,
            {{"paymentMethod", "Credit"}, {"creditBalance", 40000}, {"orderType", "Delivery"},
                    {"deliveryFee", 5000}});
    // Two packs of six at the catalogue's cost of 1,000 (the line's own cost is 100).
    Json pack = orderMap("INV-5", {}, 600);
    pack["items"] = Json::array({line("P1", 2, 600, 100, 6)});
    // An hour after the sale14 bills, so hour 11 holds 101,000 while the whole day holds 101,600.
    pack["dateMs"] = localMs(2025, 3, 14, 12);
    pack["totalAmount"] = 600;
    shop->orders().saveOrderMap(pack);
    sale14(QStringLiteral("INV-6"), 999, {{"status", "voided"}});

    choose("Yesterday");
    load();
    const auto all = loader->detailFor(std::nullopt);
    ASSERT_TRUE(all);
    // Six are stored; the voided INV-6 counts neither as a bill nor with its 999 in the sales.
    EXPECT_EQ(all->bills, 5);
    EXPECT_EQ(all->sales, kip(500 + 300 + 200 + 100000 + 600));
    EXPECT_EQ(all->credit, kip(40000));
    // Only the unpaid balance of the credit bill is credit: of INV-4's 100,000, 40,000 is owed and
    // the other 60,000 counts as cash. The delivery fee of 5,000 is kept apart and not added to
    // the sales.
    EXPECT_EQ(all->cash, kip(500 + 300 + 200 + 60000 + 600));
    EXPECT_EQ(all->dCount, 1);
    EXPECT_EQ(all->dFee, kip(5000));
    // Four lines of one piece at 1,000, and 2 x 6 at 1,000.
    EXPECT_EQ(all->cogs, kip(4 * 1000 + 12000));
    // "Table A1" is listed under "A1", without its first word; "Tbl 3" and "table 3" make no
    // entry.
    ASSERT_EQ(all->tbl.entries().size(), 1u);
    EXPECT_EQ(all->tbl.entries()[0].first, QStringLiteral("A1"));
    EXPECT_EQ(all->hour.at(11), kip(500 + 300 + 200 + 100000));
    EXPECT_EQ(all->day.at(20250314), all->sales);

    // A null QString asks for the bills that carry no branch, unlike nullopt, which asks for all
    // of them: INV-1, INV-4 and INV-5 here, and the two of B1 make up the five.
    const auto none = loader->detailFor(QString());
    const auto b1 = loader->detailFor(QStringLiteral("B1"));
    ASSERT_TRUE(none && b1);
    EXPECT_EQ(none->bills, 3);
    EXPECT_EQ(b1->bills, 2);
    // The rollup was brought up to date meanwhile and its figures installed.
    ASSERT_TRUE(loader->stats());
    EXPECT_EQ(loader->stats()->sales, all->sales);
    EXPECT_EQ(loader->stats()->days, 1);
}

TEST_F(DashboardLoad, DetailOfALeftPeriodIsNotInstalled)
{
    sale14(QStringLiteral("INV-1"), 500);
    const qint64 yesterdayStart = localMs(2025, 3, 14, 0);
    bool switched = false;
    // While the yesterday detail is being read, the user picks "Today".
    backend->beforeList = [&](const std::vector<core::FsFilter> &filters) {
        // The load started below lists through this same hook, so the switch is made once only,
        // and the flag is set before that load starts.
        if (switched)
            return;
        for (const core::FsFilter &f : filters) {
            if (f.op == u">=" && f.value == Json(yesterdayStart)) {
                switched = true;
                choose("Today");
                // Spawned, not waited for: the hook has to return so that yesterday's read can go
                // on and end after the period has changed.
                base::spawn(
                        loader->loadStats(QStringLiteral("LAK")), QStringLiteral("test: today"));
                return;
            }
        }
    };
    choose("Yesterday");
    load();
    ASSERT_TRUE(switched);
    // Lets the spawned load of today finish too, since load waited only for yesterday's.
    testsupport::spin();
    const auto detail = loader->detailFor(std::nullopt);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bills, 0); // today's, not yesterday's
    // The detail held belongs to the period now chosen, not to the one whose read was under way.
    EXPECT_EQ(loader->detailKey(), loader->loadKey());
}

QString figure(const base::Money &m)
{
    return QString::number(m.units());
}

QString figure(double v)
{
    // Fixed notation with six decimals, so equal figures give equal text and a fraction such as
    // 0.5 still shows.
    return QString::number(v, 'f', 6);
}

// Every figure of a set as text, keys in the order they came.
QString describe(const std::optional<core::DetailFigures> &f)
{
    // Two missing details read alike, so a test that needs one to be there must assert that
    // separately.
    if (!f)
        return QStringLiteral("none");
    QStringList out{QString::number(f->bills), figure(f->sales), figure(f->cogs), figure(f->cash),
            figure(f->transfer), figure(f->credit), QString::number(f->dCount), figure(f->dFee),
            figure(f->dSales), figure(f->ccy.thbSales.toDouble()), figure(f->ccy.thbSalesKip),
            figure(f->ccy.thbCogs.toDouble()), figure(f->ccy.thbCogsKip)};
    // The entries are written unsorted, so two details with the same sums but another order of
    // names differ as text.
    for (const auto &[name, qty] : f->qty.entries())
        out << name + QLatin1Char('=') + QString::number(qty);
    for (const auto &[name, rev] : f->rev.entries())
        out << name + QLatin1Char('=') + figure(rev);
    for (const auto &[table, sums] : f->tbl.entries())
        out << table + QLatin1Char('=') + QString::number(sums.bills) + QLatin1Char('/') + figure(sums.sales);
    for (const auto &[hour, sales] : f->hour)
        out << QStringLiteral("h%1=").arg(hour) + figure(sales);
    for (const auto &[day, sales] : f->day)
        out << QStringLiteral("d%1=").arg(day) + figure(sales);
    return out.join(QLatin1Char(' '));
}

TEST_F(DashboardLoad, StoreRowsGiveTheFacadesDetail)
{
    const qint64 first = localMs(2025, 3, 14, 0); // local midnight in Vientiane
    // The last millisecond of the 14th; with first it checks that both ends of the day are
    // counted.
    const qint64 last = localMs(2025, 3, 15, 0) - 1;
    const qint64 mid = localMs(2025, 3, 14, 13, 30);
    auto bill = [](const QString &id, qint64 dateMs, std::initializer_list<Json> lines,
                        double amount, Json extra = Json::object()) {
        Json m = orderMap(nullptr, {}, amount);
        m["id"] = id.toStdString();
        m["date"] = base::toStd(core::DateTime::fromMs(dateMs).toIso());
        m["items"] = Json::array();
        for (const Json &line : lines)
            m["items"].push_back(line);
        m["totalAmount"] = amount;
        // Copied last, so a key in extra replaces the one set above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        return m;
    };
    auto laoLine = [](const char *id, const char *name, qint64 qty, double total) {
        Json l = line(id, qty, total, 100);
        l["product"]["name"] = name;
        return l;
    };
    core::Product baht;
    baht.id = QStringLiteral("P9");
    baht.name = QStringLiteral("ເບຍ");
    baht.priceCurrency = QStringLiteral("THB");
    baht.priceM = testmoney::kip(30000);
    baht.priceForeign = core::UnitCost(30);
    baht.cost = core::UnitCost(20000);
    baht.costForeign = core::UnitCost(20);
    // Built through CartItem so that the line carries the baht prices and costs in the product's
    // own stored form; 20,000 kip against 20 baht makes 1,000 kip a baht.
    const Json bahtLine = core::CartItem(baht, QStringLiteral("M"), QString(), {}, 2,
            base::Money::fromDouble(60000.5, QStringLiteral("LAK")))
                                  .toJson();

    // Both day edges, fractional amounts, tables, a branch, credit and delivery, a baht line, a
    // line with its picture inside and a stored time.
    pulled(QStringLiteral("d1"), first, "completed",
            bill(QStringLiteral("d1"), first, {laoLine("P1", "ກາເຟ", 2, 1234.5)}, 1234.5,
                    {{"tableName", "Table ໂຕະ 1"}}));
    pulled(QStringLiteral("d2"), last, "completed",
            bill(QStringLiteral("d2"), last, {laoLine("P1", "ກາເຟ", 1, 1000.75)}, 1000.75,
                    {{"paymentMethod", "Credit"}, {"creditBalance", 400.25}, {"branchId", "B1"},
                            {"orderType", "Delivery"}, {"deliveryFee", 50}}));
    Json pictured = laoLine("P2", "ຊາ", 3, 900);
    pictured["product"]["image"] = "data:image/png;base64,iVBORw0KGgo=";
    pulled(QStringLiteral("d3"), mid, "completed",
            bill(QStringLiteral("d3"), mid, {bahtLine, pictured}, 60900.5,
                    {{"createdAt", {{"__ts", 1.5}}}}));
    // Two bills of one millisecond whose ids sort apart in bytes and in UTF-16; each brings
    // a product name first, so their order decides the names' order.
    const QString wide = QStringLiteral("o") + QChar(0xFF01);
    // In UTF-8, U+FF01 starts with EF and U+1F600 with F0, so bytes put wide first. In UTF-16 the
    // surrogate D83D is below FF01, so astral comes first, which is the order expected below.
    const QString astral = QStringLiteral("o") + QString::fromUcs4(U"\U0001F600");
    pulled(wide, mid + 1, "completed", bill(wide, mid + 1, {laoLine("P3", "ນ້ຳ", 1, 1)}, 1));
    pulled(astral, mid + 1, "completed", bill(astral, mid + 1, {laoLine("P4", "ເຂົ້າ", 1, 1)}, 1));
    // A day earlier, for the comparison.
    pulled(QStringLiteral("e1"), first - 3600000, "completed",
            bill(QStringLiteral("e1"), first - 3600000, {laoLine("P1", "ກາເຟ", 1, 700)}, 700));
    // The large amount of 90,000 makes any copy wrongly counted for the 14th stand out in the
    // sums.
    uncountedCopies(bill(QStringLiteral("u"), mid, {laoLine("P1", "ກາເຟ", 90, 90000)}, 90000), first, last);

    choose("Yesterday");
    load();
    // Shares the rollup, count, products and clock with the first loader; only the document source
    // differs, so a difference in the figures comes from the way rows are read.
    auto lean = std::make_unique<data::DashboardLoader>(
            straight, *stats, *count, QStringLiteral("s1"), products, clock);
    lean->setPeriod(QStringLiteral("Yesterday"), core::dashboard::presetRange(QStringLiteral("Yesterday"), now), now);
    testsupport::run(lean->loadStats(QStringLiteral("LAK")));
    testsupport::spin();

    for (const std::optional<QString> &branch : {std::optional<QString>(), std::optional<QString>(QString()),
                 std::optional<QString>(QStringLiteral("B1"))}) {
        EXPECT_EQ(describe(lean->detailFor(branch)), describe(loader->detailFor(branch)));
        const auto prev = loader->prevFor(branch);
        const auto leanPrev = lean->prevFor(branch);
        // Checked before the comparison because both are dereferenced there.
        ASSERT_TRUE(prev && leanPrev);
        EXPECT_EQ(figure(leanPrev->sales) + QLatin1Char('/') + figure(leanPrev->bills) + QLatin1Char('/') + figure(leanPrev->cogs),
                figure(prev->sales) + QLatin1Char('/') + figure(prev->bills) + QLatin1Char('/') + figure(prev->cogs));
    }
    const auto all = lean->detailFor(std::nullopt);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->bills, 5);
    EXPECT_EQ(all->tbl.entries().size(), 1u);
    EXPECT_EQ(all->qty.entries().size(), 5u);
    // By time, d1 brings the first name, d3 the next two and the pair at mid + 1 the fourth and
    // fifth; d2 only repeats the first name.
    EXPECT_EQ(all->qty.entries()[3].first, QStringLiteral("ເຂົ້າ")); // the astral id sorts first
    const auto before = lean->prevFor(std::nullopt);
    ASSERT_TRUE(before);
    EXPECT_EQ(figure(before->bills), figure(2.0)); // e1 and the bill a millisecond before
}

} // namespace

#include "core/money/shop_currency.h"
#include "data/reports/dashboard_source.h"

namespace {

using statstest::StatsTest;

// Needs only the base fixture's store, without a loader; the type of its own gives these tests
// their own suite name.
class DashboardList : public StatsTest
{ };

TEST_F(DashboardList, AwaitingBillsAmongTheNewestLeaveTheListFull)
{
    const qint64 start = localMs(2025, 3, 14, 0);
    // One bill a minute, with ids padded to two digits, so b00 to b59 run in time order.
    for (int i = 0; i < 60; ++i)
        sale(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')), start + i * 60000, 1000);
    // The three newest wait for their payment, one more is pending.
    for (const char *id : {"b59", "b58", "b57"})
        sale(QString::fromLatin1(id), start + QString::fromLatin1(id).mid(1).toInt() * 60000, 1000,
                Json{{"status", "awaiting"}});
    // Stored again under its own id and time, so it takes the place of the completed bill and the
    // total stays at sixty.
    sale(QStringLiteral("b40"), start + 40 * 60000, 1000, Json{{"status", "pending"}});
    const data::DashboardSource source(*shop, firestore, clock, QStringLiteral("s1"));
    const QList<core::Order> listed = source.orders(start, localMs(2025, 3, 15, 0), core::ShopCurrency::kip);
    // The limit has to count listable bills, not rows read: the fifty newest rows are b59 to b10,
    // and dropping the four unpaid ones from those would leave 46.
    ASSERT_EQ(listed.size(), data::DashboardSource::kListed);
    EXPECT_EQ(listed.front().id, QStringLiteral("b56")) << "newest first, past the awaiting ones";
    for (const core::Order &o : listed)
        EXPECT_TRUE(o.status != u"awaiting" && o.status != u"pending") << o.id.toStdString();
    // From b56 down to b06 there are 51 ids, less b40 makes fifty; b05 to b00 fall beyond the
    // limit.
    EXPECT_EQ(listed.back().id, QStringLiteral("b06")) << "fifty listable bills, b40 skipped";
}

} // namespace
