/*
 * Computes the numbers and texts of the report overview without drawing anything. kpiTiles takes a
 * ReportData, chooses the tiles and gets their changes from pctChange; deltaBadge turns such a
 * percentage into text and tone. chartLayout prepares the bars, and payFigures the payment shares.
 * A missing comparison stays none along the way rather than becoming 0 percent.
 */
#include "core/reports/report_overview_rules.h"

#include "base/money.h"

#include <algorithm>
#include <cmath>

namespace core::overview {

std::optional<double> pctChange(std::optional<double> previous, double current)
{
    if (!previous || std::abs(*previous) < 0.5)
        return std::nullopt;
    // Dividing by the magnitude keeps the sign as the direction: from -200 to -100 is +50, not
    // -50.
    return (current - *previous) / std::abs(*previous) * 100.0;
}

std::optional<DeltaBadge> deltaBadge(
        std::optional<double> pct, bool invert, bool onHero, const QString &suffix)
{
    if (!pct)
        return std::nullopt;
    DeltaBadge b;
    b.up = *pct >= 0;
    // Equal flags mean bad: a rise with `invert` set, or a fall without it. The text carries no
    // sign, so `up` alone tells the direction.
    b.tone = onHero ? DeltaTone::OnHero : (b.up == invert ? DeltaTone::Bad : DeltaTone::Good);
    const double a = std::abs(*pct);
    // The form is chosen before rounding, so 9.96 prints as "10.0" and 12.6 as "13".
    const QString figure = a < 10 ? QString::number(base::roundHalfAway(a, 1), 'f', 1)
                                  : QString::number(base::roundHalfAway(a, 0), 'f', 0);
    b.text = figure + QLatin1Char('%') + suffix;
    return b;
}

QString shortAmount(double x)
{
    const double a = std::abs(x);
    const auto scaled = [x](double unit, double oneDecimalBelow, const char *letter) {
        const double v = x / unit;
        // One decimal only below ten units, judged on the unrounded amount: 1,300,000 gives "1.3M"
        // and 25,000,000 gives "25M".
        const bool decimal = std::abs(x) < oneDecimalBelow;
        return QString::number(base::roundHalfAway(v, decimal ? 1 : 0), 'f', decimal ? 1 : 0)
                + QLatin1String(letter);
    };
    if (a >= 1e9)
        return scaled(1e9, 1e10, "B");
    if (a >= 1e6)
        return scaled(1e6, 1e7, "M");
    if (a >= 1000)
        return QString::number(base::roundHalfAway(x / 1000, 0), 'f', 0) + QLatin1Char('K');
    return QString::number(base::roundHalfAway(x, 0), 'f', 0);
}

qint64 wholePercent(double value)
{
    return qint64(base::roundHalfAway(value, 0));
}

base::Money averageBill(const base::Money &sales, qint64 bills)
{
    return bills < 1 ? base::Money::ofUnits(0, sales.currency()) : sales.times(1.0 / double(bills));
}

namespace {

// A figure as the tiles and their badges compare it.
std::optional<double> kpiNumber(const std::optional<base::Money> &amount)
{
    return amount ? std::optional<double>(amount->toDouble()) : std::nullopt;
}

} // namespace

QList<KpiTile> kpiTiles(const ReportData &d, int columns)
{
    QList<KpiTile> tiles;
    const double sales = d.sales.toDouble();
    const double cogs = d.cogs.toDouble();
    const double net = (d.sales - d.cogs - d.expenses).toDouble();
    if (d.showProfit) {
        KpiTile t;
        t.kind = KpiKind::NetProfit;
        t.icon = QStringLiteral("account_balance_wallet");
        t.label = QStringLiteral("ກຳໄລສຸດທິ");
        t.value = net;
        t.tone = net >= 0 ? KpiTone::Green : KpiTone::Red;
        // Set even when the delta turns out none, so the tile keeps a badge line instead of a
        // caption line.
        t.hasDelta = true;
        t.delta = pctChange(kpiNumber(d.prevProfit), net);
        tiles.append(t);

        KpiTile c;
        c.kind = KpiKind::Cogs;
        c.icon = QStringLiteral("inventory_2");
        c.label = QStringLiteral("ຕົ້ນທຶນສິນຄ້າ");
        c.value = cogs;
        c.tone = KpiTone::Brown;
        // Guards the division: a cost of 30 on sales of 120 gives 25, and without sales the tile
        // has no caption.
        if (sales > 0)
            c.caption = QString::number(wholePercent(cogs * 100 / sales)) + QStringLiteral("% ຂອງຍອດ");
        tiles.append(c);
    }
    {
        KpiTile e;
        e.kind = KpiKind::Expenses;
        e.icon = QStringLiteral("receipt_long");
        e.label = QStringLiteral("ລາຍຈ່າຍ");
        e.value = d.expenses.toDouble();
        e.tone = KpiTone::Red;
        e.hasDelta = true;
        e.invert = true;
        e.delta = pctChange(kpiNumber(d.prevExpenses), e.value);
        tiles.append(e);
    }
    {
        KpiTile a;
        a.kind = KpiKind::AverageBill;
        a.icon = QStringLiteral("shopping_basket");
        a.label = QStringLiteral("ສະເລ່ຍ / ບິນ");
        a.value = averageBill(d.sales, d.bills).toDouble();
        a.tone = KpiTone::Blue;
        a.hasDelta = true;
        std::optional<double> prevAverage;
        // An average over no bills would be a meaningless zero, so the comparison stays none.
        if (d.prevSales && d.prevBills && *d.prevBills >= 1)
            prevAverage = averageBill(*d.prevSales, *d.prevBills).toDouble();
        a.delta = pctChange(prevAverage, a.value);
        tiles.append(a);
    }
    // Two columns with profit end at the four tiles above; three add gross profit here and the
    // bill count below. Without profit the bill count joins expenses and average bill at either
    // width.
    if (columns == 3 && d.showProfit) {
        KpiTile g;
        g.kind = KpiKind::GrossProfit;
        g.icon = QStringLiteral("trending_up");
        g.label = QStringLiteral("ກຳໄລຈາກສິນຄ້າ");
        g.value = (d.sales - d.cogs).toDouble();
        g.tone = KpiTone::Green;
        if (sales > 0)
            g.caption = QStringLiteral("ມາຣ໌ຈິ້ນ ") + QString::number(wholePercent(g.value * 100 / sales))
                    + QLatin1Char('%');
        tiles.append(g);
    }
    if (columns == 3 || !d.showProfit) {
        KpiTile b;
        b.kind = KpiKind::Bills;
        b.icon = QStringLiteral("receipt");
        b.label = QStringLiteral("ຈຳນວນບິນ");
        b.value = double(d.bills);
        b.unit = QStringLiteral("ບິນ");
        b.tone = KpiTone::Orange;
        b.hasDelta = true;
        std::optional<double> prevBills;
        if (d.prevBills)
            prevBills = double(*d.prevBills);
        b.delta = pctChange(prevBills, double(d.bills));
        tiles.append(b);
    }
    return tiles;
}

double kpiTileWidth(double width, int columns)
{
    // A width of 320 in 3 columns loses two gaps of 10 and leaves 100 per tile. `columns` must not
    // be 0.
    return (width - (columns - 1) * 10.0) / columns;
}

int chartLabelStep(int count)
{
    // Rounds up so that at most eight labels remain: 31 points give 38 / 8 = 4, with labels at 0,
    // 4 and on to 28.
    return count > 12 ? (count + 7) / 8 : 1;
}

ChartLayout chartLayout(const std::vector<std::pair<QString, double>> &points)
{
    ChartLayout c;
    for (int i = 0; i < int(points.size()); ++i) {
        // The maximum starts at 0, so negative points never change it.
        if (points[size_t(i)].second > c.max)
            c.max = points[size_t(i)].second;
        c.shown = c.shown || points[size_t(i)].second > 0;
    }
    for (int i = 0; i < int(points.size()); ++i) {
        // Exact comparison works because the maximum is a copy of a point or still 0. With only
        // zeros the first point is the peak; with only negatives the peak stays -1.
        if (points[size_t(i)].second == c.max) {
            c.peak = i;
            break;
        }
    }
    // The floor of 2 keeps a tiny, zero or negative point visible: 1 out of 200 would otherwise be
    // 0.5 high.
    for (const auto &p : points)
        c.heights.push_back(c.max > 0 ? std::max(2.0, 100.0 * p.second / c.max) : 2.0);
    c.gap = points.size() >= 25 ? 0.6 : 2.0;
    c.labelStep = chartLabelStep(int(points.size()));
    return c;
}

PayFigures payFigures(const base::Money &cash, const base::Money &transfer, const base::Money &credit)
{
    PayFigures f;
    f.total = base::Money::ofUnits(0, cash.currency());
    f.channels.push_back({QStringLiteral("ເງິນສົດ"), cash, std::nullopt});
    f.channels.push_back({QStringLiteral("ໂອນ / QR"), transfer, std::nullopt});
    if (credit.isPositive())
        f.channels.push_back({QStringLiteral("ຕິດໜີ້ (ຍັງບໍ່ຈ່າຍ)"), credit, std::nullopt});
    // The total must be complete before shareOf runs, as the lambda reads it by reference.
    for (const PayChannel &c : f.channels)
        f.total += c.amount;
    if (f.total.isPositive()) {
        const auto shareOf = [&f](const base::Money &part) {
            return wholePercent(double(part.units()) * 100 / double(f.total.units()));
        };
        // Shares are rounded one by one and need not add up to 100: three equal channels show 33
        // apiece, 99 together.
        for (PayChannel &c : f.channels)
            c.sharePct = shareOf(c.amount);
        f.centre = QString::number(shareOf(cash)) + QLatin1Char('%');
    } else {
        f.centre = QStringLiteral("–");
    }
    return f;
}

double topBarFill(double qty, double firstQty)
{
    // Written as a negation so that NaN also gives 0.
    if (!(firstQty > 0))
        return 0;
    return std::clamp(qty / firstQty, 0.0, 1.0);
}

} // namespace core::overview
