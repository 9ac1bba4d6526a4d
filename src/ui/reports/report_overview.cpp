/*
 * Turns one core::ReportData record into the overview's cards. The figures, tones and chart layout
 * come from core::overview; the functions here turn them into widgets and colours. ReportOverview
 * keeps the record and builds the cards into a single content widget, which it throws away and
 * builds again when its width crosses the wide limit. Views lent in the record must survive that,
 * so they are moved out before the old content is deleted. FitLabel and ReportChartBars adapt to
 * their width by themselves, without a rebuild.
 */
#include "ui/reports/report_overview.h"

#include "base/money.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/charts/donut_chart.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/reports/report_colors.h"
#include "ui/reports/report_widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace ui {

namespace {

using core::overview::DeltaTone;
using core::overview::KpiTone;

// Picks a tile's colour from its tone. A green tone depends on the sign as well: 500 or 0 stays
// green, while -500 turns red. Orange leaves the switch and shares the last return with any value
// not listed.
QColor toneColor(KpiTone tone, double value)
{
    switch (tone) {
    case KpiTone::Green:
        return value >= 0 ? report::green() : report::red();
    case KpiTone::Red:
        return report::red();
    case KpiTone::Brown:
        return report::brown();
    case KpiTone::Blue:
        return report::blue();
    case KpiTone::Orange:
        break;
    }
    return report::orange();
}

// The change badge: an arrow and the percentage on a tint of its colour; empty without one.
class OverviewDelta : public QWidget
{
public:
    // Without a badge the constructor stops before a fill colour is set. The widget still exists
    // and keeps its place in the layout, but it has no children and paints nothing.
    OverviewDelta(std::optional<double> pct, bool invert, bool onHero, const QString &suffix, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("delta"));
        const auto badge = core::overview::deltaBadge(pct, invert, onHero, suffix);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 2, 8, 2);
        row->setSpacing(2);
        if (!badge)
            return;
        _color = badge->tone == DeltaTone::OnHero ? report::white()
                : badge->tone == DeltaTone::Good  ? report::green()
                                                  : report::red();
        // The tint is stronger on the hero, where white has to show against the orange gradient;
        // elsewhere a tenth of the colour is enough.
        _fill = report::faded(_color, badge->tone == DeltaTone::OnHero ? 0.18 : 0.10);
        // The direction and the tone are kept as properties too, so they can be read from outside
        // without looking at colours or glyphs.
        setProperty("up", badge->up);
        setProperty("tone", int(badge->tone));
        row->addWidget(reportGlyph(badge->up ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                _color, 13, this));
        auto *text = reportLabel(badge->text, this, _color, 12, true);
        text->setObjectName(QStringLiteral("deltaText"));
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A default QColor is invalid, which marks the badge that has nothing to show.
        if (!_fill.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        // A radius of half the height gives round ends: a badge 22 high gets a radius of 11.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    QColor _color;
    QColor _fill;
};

// The hero's orange gradient.
class OverviewHeroCard : public QFrame
{
public:
    explicit OverviewHeroCard(QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("reportHero"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient follows the card's own corners, so it is made again at each paint and
        // stretches with the card.
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, report::orange());
        g.setColorAt(1, report::deepOrange());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 18, 18);
    }
};

// Builds the sales card: title with the change badge, the large amount, then a row of small
// figures. The previous period's figure appears only when the record has one.
QWidget *overviewHero(const core::ReportData &d, QWidget *parent)
{
    auto *card = new OverviewHeroCard(parent);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->addWidget(reportGlyph(QStringLiteral("trending_up"), report::white(), 20, card));
    title->addWidget(reportLabel(QStringLiteral("ຍອດຂາຍ") + d.periodLabel, card, report::white(), 15, true));
    title->addStretch(1);
    // A missing earlier figure is passed on as an empty optional and not as 0, so that no data
    // stays distinct from sales of zero.
    auto *delta = new OverviewDelta(core::overview::pctChange(
            d.prevSales ? std::optional<double>(d.prevSales->toDouble()) : std::nullopt, d.sales.toDouble()), false, true,
            QStringLiteral(" ") + d.compareLabel, card);
    // Replaces the name "delta" given by the badge's constructor, so the hero's badge can be told
    // from those in the tiles.
    delta->setObjectName(QStringLiteral("heroDelta"));
    title->addWidget(delta);
    col->addLayout(title);
    auto *amount = new FitLabel(reportAmount(d.sales.toDouble()) + QLatin1Char(' ') + d.currencySign, 36, card);
    amount->setObjectName(QStringLiteral("report-sales"));
    QFont f = amount->font();
    f.setBold(true);
    amount->setFont(f);
    tintText(amount, report::white());
    col->addWidget(amount);
    auto *stats = new QHBoxLayout;
    stats->setSpacing(16);
    // The lambda captures by reference, which holds because it is called only inside this
    // function.
    const auto stat = [&](const QString &text, const char *name) {
        auto *l = reportLabel(text, card, report::white(), 13);
        l->setObjectName(QLatin1String(name));
        stats->addWidget(l);
    };
    stat(reportAmount(double(d.bills)) + QStringLiteral(" ບິນ"), "heroBills");
    stat(QStringLiteral("ສະເລ່ຍ ") + reportAmount(core::overview::averageBill(d.sales, d.bills).toDouble()) + QStringLiteral("/ບິນ"),
            "heroAverage");
    if (d.prevSales)
        stat(QStringLiteral("ຊ່ວງກ່ອນ ") + reportAmount(d.prevSales->toDouble()), "heroPrevious");
    stats->addStretch(1);
    col->addLayout(stats);
    return card;
}

// Builds one tile: icon and label, the value, and a last line holding either the change badge or a
// caption.
QWidget *overviewKpi(const core::overview::KpiTile &t, QWidget *parent)
{
    auto *tile = reportCard(QStringLiteral("kpiTile"), parent);
    tile->setProperty("kind", int(t.kind));
    // Ignoring the size hint lets the grid column decide the width, so a long value or label
    // cannot push its column wider than the others.
    tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tile->setMinimumWidth(0);
    tile->body()->setContentsMargins(12, 10, 12, 10);
    tile->body()->setSpacing(4);
    const QColor color = toneColor(t.tone, t.value);
    auto *head = new QHBoxLayout;
    auto *icon = new kit::IconBadge(materialGlyph(t.icon), 8, tile);
    icon->setFont(materialFont(16));
    icon->setFixedSize(26, 26);
    icon->setColors(report::faded(color, 0.12), color);
    head->addWidget(icon);
    auto *label = reportLabel(t.label, tile, report::muted(), 12);
    label->setObjectName(QStringLiteral("kpiLabel"));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label may be given less room than its text needs, so the tooltip carries the full text.
    label->setToolTip(t.label);
    head->addWidget(label, 1);
    tile->body()->addLayout(head);
    // The space belongs to the unit, so a tile without one gets no trailing blank.
    auto *value = new FitLabel(reportAmount(t.value) + (t.unit.isEmpty() ? QString() : QLatin1Char(' ') + t.unit), 20, tile);
    value->setObjectName(QStringLiteral("kpiValue"));
    QFont f = value->font();
    f.setBold(true);
    value->setFont(f);
    tintText(value, color);
    tile->body()->addWidget(value);
    QWidget *line;
    if (t.hasDelta) {
        line = new OverviewDelta(t.delta, t.invert, false, QString(), tile);
    } else {
        auto *caption = reportLabel(t.caption.value_or(QString()), tile, report::muted(), 12);
        caption->setObjectName(QStringLiteral("kpiCaption"));
        line = caption;
    }
    // The badge and the caption get the same height, even when empty, so tiles in one grid row
    // keep their values on one level.
    line->setFixedHeight(22);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(line);
    lineRow->addStretch(1);
    tile->body()->addLayout(lineRow);
    return tile;
}

// Lays the tiles out row by row. The column count is also passed to kpiTiles(), so the choice of
// tiles can depend on it; it must be at least 1, as it is used as a divisor.
QWidget *overviewKpiGrid(const core::ReportData &d, int columns, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("kpiGrid"));
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(10);
    const QList<core::overview::KpiTile> tiles = core::overview::kpiTiles(d, columns);
    // With 3 columns, tile 4 goes to row 1, column 1 (4 / 3 and 4 % 3), both counted from 0.
    for (int i = 0; i < tiles.size(); ++i)
        g->addWidget(overviewKpi(tiles[i], grid), i / columns, i % columns);
    // Equal stretch keeps the columns equally wide whatever their tiles hold.
    for (int c = 0; c < columns; ++c)
        g->setColumnStretch(c, 1);
    return grid;
}

QWidget *overviewChart(const core::ReportData &d, QWidget *parent)
{
    auto *card = reportCard(QStringLiteral("reportChart"), parent);
    const core::overview::ChartLayout l = core::overview::chartLayout(d.chartPoints);
    QString peak;
    // A negative peak index means there is no highest point; the label then stays empty, and the
    // points must not be indexed with it.
    if (l.peak >= 0)
        peak = QStringLiteral("ສູງສຸດ ") + d.chartPoints[size_t(l.peak)].first + QStringLiteral(" · ")
                + core::overview::shortAmount(l.max);
    auto *peakLabel = reportLabel(peak, card, report::muted(), 12);
    peakLabel->setObjectName(QStringLiteral("chartPeak"));
    reportTitle(card, QStringLiteral("bar_chart"), d.chartTitle, peakLabel);
    auto *bars = new ReportChartBars(card);
    bars->setPoints(d.chartPoints);
    card->body()->addWidget(bars);
    return card;
}

QWidget *overviewPay(const core::ReportData &d, QWidget *parent)
{
    auto *card = reportCard(QStringLiteral("payCard"), parent);
    reportTitle(card, QStringLiteral("account_balance_wallet"), QStringLiteral("ຊ່ອງທາງຮັບເງິນ"));
    const core::overview::PayFigures f = core::overview::payFigures(d.cash, d.transfer, d.credit);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *ring = new kit::DonutChart(card);
    ring->setObjectName(QStringLiteral("payRing"));
    ring->setFixedSize(96, 96);
    ring->setSegments(kit::paymentRingSegments(d.cash, d.transfer, d.credit),
            kit::paymentRingEmptyColor(AppColors::isDark()));
    // The layout sits on the ring widget itself, so the share and its word lie over the middle of
    // the ring, held there by the stretches above and below.
    auto *centre = new QVBoxLayout(ring);
    centre->setSpacing(0);
    centre->addStretch(1);
    auto *share = reportLabel(f.centre, ring, report::green(), 16, true);
    share->setObjectName(QStringLiteral("payCentre"));
    share->setAlignment(Qt::AlignCenter);
    centre->addWidget(share);
    auto *cashWord = reportLabel(QStringLiteral("ເງິນສົດ"), ring, report::muted(), 10);
    cashWord->setAlignment(Qt::AlignCenter);
    centre->addWidget(cashWord);
    centre->addStretch(1);
    row->addWidget(ring);
    auto *legend = new QVBoxLayout;
    legend->setSpacing(8);
    // The colours are matched to the channels by position, so their order must follow that of
    // payFigures(), and a further channel would need a further colour here.
    const QColor colors[] = {report::green(), report::blue(), report::red()};
    for (size_t i = 0; i < f.channels.size(); ++i) {
        const core::overview::PayChannel &c = f.channels[i];
        auto *line = new QHBoxLayout;
        line->addWidget(reportGlyph(QStringLiteral("circle"), colors[i], 10, card));
        auto *name = reportLabel(c.name, card, report::strong(), 13);
        name->setObjectName(QStringLiteral("payName"));
        line->addWidget(name, 1);
        auto *figures = new QVBoxLayout;
        figures->setSpacing(0);
        auto *amount = reportLabel(reportAmount(c.amount.toDouble()), card, colors[i], 13, true);
        amount->setObjectName(QStringLiteral("payAmount"));
        amount->setAlignment(Qt::AlignRight);
        figures->addWidget(amount);
        // A channel without a share gets an empty label, so its line in the legend keeps the same
        // build as the others.
        auto *pct = reportLabel(c.sharePct ? QString::number(*c.sharePct) + QLatin1Char('%') : QString(), card,
                report::muted(), 11);
        pct->setObjectName(QStringLiteral("payShare"));
        pct->setAlignment(Qt::AlignRight);
        figures->addWidget(pct);
        line->addLayout(figures);
        legend->addLayout(line);
    }
    row->addLayout(legend, 1);
    card->body()->addLayout(row);
    return card;
}

QWidget *overviewTop(const core::ReportData &d, QWidget *parent)
{
    auto *card = reportCard(QStringLiteral("topCard"), parent);
    // The button is made only when the record brings an action for it; otherwise the title gets a
    // null pointer in its place.
    QPushButton *seeAll = nullptr;
    if (d.onSeeAll) {
        seeAll = new QPushButton(QStringLiteral("ເບິ່ງທັງໝົດ ›"), card);
        seeAll->setObjectName(QStringLiteral("seeAllTop"));
        seeAll->setProperty("variant", QStringLiteral("text"));
        // The action is copied into the handler, since the click comes long after this function
        // has returned.
        QObject::connect(seeAll, &QPushButton::clicked, card, [action = d.onSeeAll] { action(); });
    }
    reportTitle(card, QStringLiteral("emoji_events"), QStringLiteral("ສິນຄ້າຂາຍດີ"), seeAll, report::gold());
    // The first product's quantity is the scale for all the bars, so the list is expected with the
    // best seller first. An empty list gives 0 and no rows.
    const double first = d.topProducts.isEmpty() ? 0 : d.topProducts.first().value(QStringLiteral("qty")).toDouble();
    for (int i = 0; i < d.topProducts.size() && i < 5; ++i) {
        const QVariantMap &p = d.topProducts[i];
        auto *rowBox = new QWidget(card);
        rowBox->setObjectName(QStringLiteral("topRow"));
        auto *row = new QHBoxLayout(rowBox);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const QColor medals[] = {report::gold(), report::silver(), report::bronze()};
        auto *badge = new kit::IconBadge(QString::number(i + 1), -1, rowBox);
        badge->setObjectName(QStringLiteral("topRank"));
        badge->setFixedSize(26, 26);
        // Ranks 1 to 3 take the medal colours by index. The test on `i` also guards the
        // three-element array, so ranks 4 and 5 get the plain badge.
        badge->setColors(i < 3 ? medals[i] : report::rankPlain(), i < 3 ? report::white() : report::muted());
        row->addWidget(badge, 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(4);
        auto *line = new QHBoxLayout;
        auto *name = reportLabel(p.value(QStringLiteral("name")).toString(), rowBox, report::strong(), 13, true);
        name->setObjectName(QStringLiteral("topName"));
        // The name takes whatever width is left, so a long one cannot push the quantity out of the
        // row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);
        line->addWidget(reportLabel(QStringLiteral("×") + QString::number(p.value(QStringLiteral("qty")).toLongLong()),
                rowBox, report::muted(), 12));
        col->addLayout(line);
        const double fill = core::overview::topBarFill(p.value(QStringLiteral("qty")).toDouble(), first);
        // The leading product's bar has the full colour and the others half of it, over the same
        // faint track.
        auto *bar = new ShareBarWidget(fill, report::faded(report::orange(), i == 0 ? 1.0 : 0.5),
                report::faded(report::orange(), 0.12), 6, rowBox);
        bar->setObjectName(QStringLiteral("topBar"));
        col->addWidget(bar);
        col->addWidget(reportLabel(reportAmount(p.value(QStringLiteral("rev")).toDouble()), rowBox, report::muted(), 11));
        row->addLayout(col, 1);
        card->body()->addWidget(rowBox);
    }
    return card;
}

// A tinted icon, two lines and an amount at the right: the delivery and the debt cards.
QWidget *overviewLineCard(const char *name, const QString &icon, const QColor &color, const QString &title,
        const QString &sub, const QString &amount, const QColor &amountColor, QWidget *parent)
{
    auto *card = reportCard(QLatin1String(name), parent);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *badge = new kit::IconBadge(materialGlyph(icon), 10, card);
    badge->setFont(materialFont(20));
    badge->setFixedSize(40, 40);
    badge->setColors(report::faded(color, 0.12), color);
    row->addWidget(badge);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(reportLabel(title, card, report::strong(), 14, true));
    col->addWidget(reportLabel(sub, card, report::muted(), 12));
    row->addLayout(col, 1);
    auto *value = reportLabel(amount, card, amountColor, 15, true);
    value->setObjectName(QStringLiteral("lineCardAmount"));
    row->addWidget(value);
    card->body()->addLayout(row);
    return card;
}

} // namespace

// A label whose text shrinks to the width it is given. `_pixelSize` stays the size wanted, while
// `_fitted` is the size last applied.
FitLabel::FitLabel(const QString &text, int pixelSize, QWidget *parent)
    : QLabel(text, parent)
    , _pixelSize(pixelSize)
    , _fitted(pixelSize)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    // The width hint is ignored on purpose: if the text could demand its full width, the label
    // would never be made narrower and fit() would have nothing to do.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void FitLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

// Tries sizes downwards from the wanted one, one pixel at a time, until the text fits. Each run
// starts at the full size again, so the text grows back when the label widens.
void FitLabel::fit()
{
    // Starts from the current font, so boldness set by the caller after construction is measured
    // too.
    QFont f = font();
    int px = _pixelSize;
    for (; px > 8; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text()) <= width())
            break;
    }
    // Setting a font makes the layout recalculate, so it is done only when the size differs from
    // the one applied last.
    if (px != _fitted) {
        _fitted = px;
        setFont(f);
    }
}

ReportChartBars::ReportChartBars(QWidget *parent)
    : QWidget(parent)
    , _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("chartBars"));
    setFixedHeight(kBand + kLabels);
    setMouseTracking(true);
    _animation->setDuration(400);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation does nothing but move `_progress` from 0 to 1 and ask for a repaint;
    // shownHeights() turns it into bar heights.
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toDouble();
        update();
    });
}

// Replaces the points and lets the bars move from the heights now on screen to the new ones. The
// first set appears at once, without movement.
void ReportChartBars::setPoints(std::vector<std::pair<QString, double>> points)
{
    const bool first = _points.empty() && _layout.heights.empty();
    // Must be read before the layout and the progress are replaced. A bar halfway from 20 to 60
    // stands at 40, so with new points it goes on from 40 and does not jump.
    _from = shownHeights();
    _points = std::move(points);
    _layout = core::overview::chartLayout(_points);
    // Bars beyond the old count start at a height of 2, and old bars without a new point are
    // dropped, so both height lists have the same length.
    _from.resize(_layout.heights.size(), 2.0);
    _animation->stop();
    if (first) {
        _progress = 1;
    } else {
        _progress = 0;
        _animation->start();
    }
    update();
}

// Mixes start and target heights by the progress: from 20 to 60 at 0.25 gives 30. A bar without a
// start height is shown at its target.
std::vector<double> ReportChartBars::shownHeights() const
{
    std::vector<double> out = _layout.heights;
    for (size_t i = 0; i < out.size() && i < _from.size(); ++i)
        out[i] = _from[i] + (_layout.heights[i] - _from[i]) * _progress;
    return out;
}

QList<int> ReportChartBars::labelledPoints() const
{
    QList<int> out;
    // With a step of 3 and 7 points, the labels go to 0, 3 and 6. The step must be at least 1, or
    // the loop would not end.
    for (int i = 0; i < int(_points.size()); i += _layout.labelStep)
        out.append(i);
    return out;
}

// Gives each point an equal share of the width: at 700 wide with 7 points, slot 2 runs from 200 to
// 300. Bars, labels and tooltips all use it, so they stay aligned. Without points the width is 0,
// which avoids a division by zero.
QRectF ReportChartBars::slotRect(int i) const
{
    const double w = _points.empty() ? 0 : double(width()) / double(_points.size());
    return QRectF(i * w, 0, w, kBand);
}

void ReportChartBars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<double> heights = shownHeights();
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    for (int i = 0; i < int(heights.size()); ++i) {
        const QRectF slot = slotRect(i);
        const double g = _layout.gap;
        // The gap is taken from both sides of the slot, and the width is held at 0 when the slot
        // is narrower than its two gaps. The bar stands on the bottom of the band, so its top is
        // the band's height less its own.
        const QRectF bar(slot.left() + g, kBand - heights[size_t(i)], std::max(0.0, slot.width() - 2 * g),
                heights[size_t(i)]);
        // When every value is zero no bar is marked as the peak, even if the layout names one.
        const bool peak = i == _layout.peak && _layout.max > 0;
        p.setPen(Qt::NoPen);
        p.setBrush(peak ? report::deepOrange() : report::faded(report::orange(), 0.45));
        // The corner radius is at most half the bar's width, so a bar 6 wide gets 3 and its two
        // corners do not overlap.
        const double r = std::min(4.0, bar.width() / 2);
        // Drawn as a path because only the top corners are round; the bottom ones stay square on
        // the baseline.
        QPainterPath path;
        path.moveTo(bar.bottomLeft());
        path.lineTo(bar.left(), bar.top() + r);
        path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
        path.lineTo(bar.right() - r, bar.top());
        path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
        path.lineTo(bar.bottomRight());
        path.closeSubpath();
        p.drawPath(path);
        if (peak) {
            p.setPen(report::deepOrange());
            // The text box has a fixed width centred on the slot, so the amount may be wider than
            // its bar.
            p.drawText(QRectF(slot.center().x() - 40, bar.top() - 16, 80, 14), Qt::AlignCenter,
                    core::overview::shortAmount(_layout.max));
        }
    }
    p.setPen(report::muted());
    // The labels are drawn below the band, in boxes that may reach past their slots; labelStep
    // leaves out points between them.
    for (int i : labelledPoints()) {
        const QRectF slot = slotRect(i);
        p.drawText(QRectF(slot.center().x() - 30, kBand + 2, 60, kLabels - 2), Qt::AlignHCenter | Qt::AlignTop,
                _points[size_t(i)].first);
    }
}

bool ReportChartBars::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < int(_points.size()); ++i) {
            // The height is held within the band, so pointing at a label below a bar also finds
            // that bar.
            if (slotRect(i).contains(help->pos().x(), std::min(help->pos().y(), kBand - 1))) {
                QToolTip::showText(help->globalPos(),
                        _points[size_t(i)].first + QStringLiteral(": ") + reportAmount(_points[size_t(i)].second), this);
                return true;
            }
        }
        // Outside every slot, an older tooltip is taken away and the event still counts as
        // handled.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

ReportOverview::ReportOverview(core::ReportData data, QWidget *parent)
    : QWidget(parent)
    , _data(std::move(data))
    , _outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("reportOverview"));
    _outer->setContentsMargins(0, 0, 0, 0);
    // The dashboard's views live with the overview from the start.
    if (_data.zoneCard)
        _data.zoneCard->setParent(this);
    for (QWidget *w : _data.extraSections)
        w->setParent(this);
    // The first build goes by the width before any layout has run; resizeEvent() builds again if
    // the real width falls on the other side of the limit.
    _wide = width() >= kWideFrom;
    build();
}

// Rebuilds only when the width crosses the limit, because a build replaces every card. Other
// resizes just adjust the content's fixed width.
void ReportOverview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    if (wide != _wide) {
        _wide = wide;
        build();
    } else if (_content) {
        // The content follows the widget up to 1240 and then stays centred: at 900 it is 900 wide,
        // at 1600 it is 1240.
        _content->setFixedWidth(std::min(width(), 1240));
    }
}

// Makes the content anew from the kept record. The order matters: move the lent views out, delete
// the old content, empty the outer layout, then fill the new content and put the views back.
void ReportOverview::build()
{
    // The borrowed views step out of the old content before it goes.
    if (_data.zoneCard)
        _data.zoneCard->setParent(this);
    for (QWidget *w : _data.extraSections)
        w->setParent(this);
    // Deleting a widget deletes its children too, which is why the lent views had to be moved out
    // first. On the first build the pointer is still null and nothing happens.
    delete _content;
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("overviewContent"));
    _content->setFixedWidth(std::min(width(), 1240));
    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(_content, 0, Qt::AlignHCenter | Qt::AlignTop);
    // takeAt() hands the item over to the caller, so the old centring layout is deleted here. The
    // new one is added after the loop and is not caught by it.
    while (_outer->count() > 0)
        delete _outer->takeAt(0);
    _outer->addLayout(centre);

    const int margin = _wide ? 16 : 12;
    auto *col = new QVBoxLayout(_content);
    col->setContentsMargins(margin, 0, margin, 0);
    col->setSpacing(12);

    auto *main = new QVBoxLayout;
    main->setSpacing(12);
    main->addWidget(overviewHero(_data, _content));
    // Three columns of tiles when wide, two when narrow.
    main->addWidget(overviewKpiGrid(_data, _wide ? 3 : 2, _content));
    if (core::overview::chartLayout(_data.chartPoints).shown)
        main->addWidget(overviewChart(_data, _content));

    auto *side = new QVBoxLayout;
    side->setSpacing(12);
    side->addWidget(overviewPay(_data, _content));
    if (!_data.topProducts.isEmpty())
        side->addWidget(overviewTop(_data, _content));
    if (_data.zoneCard) {
        // Changing a widget's parent hides it, so the card has to be shown again after it joins
        // the new content.
        _data.zoneCard->setParent(_content);
        side->addWidget(_data.zoneCard);
        _data.zoneCard->show();
    }
    // The delivery and debt cards appear only for a count or an amount above zero, so a shop
    // without them gets no empty cards.
    if (_data.deliveryCount > 0)
        side->addWidget(overviewLineCard("deliveryCard", QStringLiteral("delivery_dining"), report::purple(),
                QStringLiteral("Delivery · ") + reportAmount(double(_data.deliveryCount)) + QStringLiteral(" ບິນ"),
                QStringLiteral("ຄ່າສົ່ງ ") + reportAmount(_data.deliveryFee.toDouble()) + QLatin1Char(' ') + _data.currencySign,
                reportAmount(_data.deliverySales.toDouble()) + QLatin1Char(' ') + _data.currencySign, report::purple(), _content));
    if (_data.outstanding.isPositive())
        side->addWidget(overviewLineCard("outstandingCard", QStringLiteral("credit_card"), report::red(),
                QStringLiteral("ໜີ້ຄ້າງທັງຮ້ານ"), QStringLiteral("ລູກຄ້າທີ່ຍັງຄ້າງຈ່າຍ (ຕອນນີ້)"),
                reportAmount(_data.outstanding.toDouble()) + QLatin1Char(' ') + _data.currencySign, report::darkRed(), _content));

    if (_wide) {
        auto *columns = new QHBoxLayout;
        columns->setSpacing(14);
        // The stretches go in after the last card of each column, so the shorter column keeps its
        // cards at the top and does not spread them out.
        main->addStretch(1);
        side->addStretch(1);
        // The widths share the room 13 to 10. At the full 1240, less two margins of 16 and the
        // spacing of 14, 1194 is left, about 675 and 519, as long as the cards' minimum sizes
        // allow it.
        columns->addLayout(main, 13);
        columns->addLayout(side, 10);
        col->addLayout(columns);
    } else {
        col->addLayout(main);
        col->addLayout(side);
    }
    // Extra sections run below both columns at full width, in the record's order, and need show()
    // for the same reason as the zone card.
    for (QWidget *w : _data.extraSections) {
        w->setParent(_content);
        col->addWidget(w);
        w->show();
    }
    // A child made after its parent is already on screen stays hidden until shown, which is the
    // case when a resize causes the build.
    _content->show();
}

} // namespace ui

#include "moc_report_overview.cpp"
