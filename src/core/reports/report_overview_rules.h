#pragma once

// The figures the report overview derives from one `ReportData`: the change in percent
// between two periods and its badge, the compact chart amounts, the key-figure tiles of a
// grid of two or three columns, the chart's bars and labels, the payment shares and the
// best sellers' bars. Every whole percent is rounded half away from zero. Pure functions;
// any thread.

#include "core/reports/report_data.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace core::overview {

// (current − previous) / |previous| × 100; none without a previous value or when its
// magnitude is below 0.5.
std::optional<double> pctChange(std::optional<double> previous, double current);

enum class DeltaTone { OnHero, Good, Bad };

struct DeltaBadge
{
    bool up = true; // 0 counts as up
    DeltaTone tone = DeltaTone::Good;
    QString text; // "4.4%", "13%" and the suffix
};

// The change badge; none without a percentage. A rise is good unless `invert` (expenses).
std::optional<DeltaBadge> deltaBadge(
        std::optional<double> pct, bool invert, bool onHero, const QString &suffix = {});

// The chart's compact amount: "1.3M", "25M", "1K", "999".
QString shortAmount(double x);

// A whole percent, halves away from zero.
qint64 wholePercent(double value);

// sales / bills rounded once, zero when there is less than one bill.
base::Money averageBill(const base::Money &sales, qint64 bills);

enum class KpiKind { NetProfit, Cogs, Expenses, AverageBill, GrossProfit, Bills };
enum class KpiTone { Green, Red, Brown, Blue, Orange };

struct KpiTile
{
    KpiKind kind = KpiKind::Expenses;
    QString icon; // a Material icon name
    QString label;
    double value = 0;
    KpiTone tone = KpiTone::Orange;
    std::optional<double> delta; // the badge's percentage, when the tile has a badge
    bool hasDelta = false; // the tile's line holds a badge (possibly empty) rather than a caption
    std::optional<QString> caption;
    QString unit;
    bool invert = false;
};

// The grid's tiles in order: 4 (two columns with profit), 6 (three with profit) or 3
// (without profit, whatever the columns).
QList<KpiTile> kpiTiles(const ReportData &data, int columns);

// The width of one tile in a grid of `columns` across `width`, 10 apart.
double kpiTileWidth(double width, int columns);

struct ChartLayout
{
    double max = 0;
    int peak = -1; // the first point at max; -1 without points
    std::vector<double> heights; // 100 × v / max, at least 2
    double gap = 2; // space on each side of a bar
    int labelStep = 1; // every k-th label from the first
    bool shown = false; // at least one point above 0
};

ChartLayout chartLayout(const std::vector<std::pair<QString, double>> &points);
int chartLabelStep(int count);

// The payment card's channels: cash, transfer and, only above 0, credit.
struct PayChannel
{
    QString name;
    base::Money amount;
    std::optional<qint64> sharePct; // none when the total is not above 0
};

struct PayFigures
{
    std::vector<PayChannel> channels;
    base::Money total; // of the channels shown
    QString centre; // the cash share "N%", or "–"
};

// Amounts of one currency.
PayFigures payFigures(const base::Money &cash, const base::Money &transfer, const base::Money &credit);

// A best seller's bar: qty / the first's qty, held in 0..1 (0 when the first sold nothing).
double topBarFill(double qty, double firstQty);

} // namespace core::overview
