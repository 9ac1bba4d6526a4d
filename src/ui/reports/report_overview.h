#pragma once

// The summary block at the top of the sales dashboard, built on one `ReportData`: the hero
// card with the period's sales, the key-figure grid with each figure's change, the sales
// chart, the payment channels with their ring, the best sellers, the dashboard's zone card,
// delivery and the shop's outstanding debt, then the dashboard's further sections. Wide (two
// columns, 13 : 10) from 860 pixels, else one column; it lays itself out again when its width
// crosses that line. A pure view: it reads only its record. The zone card and the further
// sections are the dashboard's widgets, borrowed: the overview places them and hands them back
// to nobody (they live as its children while it lives). Event-loop thread.
//
// Object names: "reportHero", "report-sales", "heroDelta", "kpiGrid", "kpiTile" (property
// "kind"), "kpiLabel", "kpiValue", "delta", "kpiCaption", "reportChart", "chartBars",
// "payCard", "payRing", "payCentre", "payShare", "topCard", "topRow", "topBar", "seeAllTop",
// "deliveryCard", "outstandingCard".

#include "core/reports/report_data.h"
#include "core/reports/report_overview_rules.h"

#include <QLabel>
#include <QWidget>

#include <vector>

class QVariantAnimation;
class QVBoxLayout;

namespace ui {

// A label whose font shrinks until its text fits its width.
class FitLabel : public QLabel
{
    Q_OBJECT
public:
    FitLabel(const QString &text, int pixelSize, QWidget *parent = nullptr);
    int fittedPixelSize() const { return _fitted; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    int _pixelSize;
    int _fitted;
};

// The chart's bars in a 130-pixel band with the labels under them; the peak's bar deeper and
// its compact amount above it. A new series animates from the heights shown over 400 ms.
class ReportChartBars : public QWidget
{
    Q_OBJECT
public:
    explicit ReportChartBars(QWidget *parent = nullptr);

    void setPoints(std::vector<std::pair<QString, double>> points);
    const core::overview::ChartLayout &layoutOf() const { return _layout; }
    // The bar heights drawn now (mid-animation: between the old and the new).
    std::vector<double> shownHeights() const;
    // The indexes whose labels are written.
    QList<int> labelledPoints() const;

    static constexpr int kBand = 130;
    static constexpr int kLabels = 18;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF slotRect(int i) const;

    std::vector<std::pair<QString, double>> _points;
    core::overview::ChartLayout _layout;
    std::vector<double> _from;
    double _progress = 1;
    QVariantAnimation *_animation;
};

class ReportOverview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportOverview(core::ReportData data, QWidget *parent = nullptr);

    bool isWide() const { return _wide; }
    static constexpr int kWideFrom = 860;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();

    core::ReportData _data;
    bool _wide = false;
    bool _built = false;
    QWidget *_content = nullptr;
    QVBoxLayout *_outer;
};

} // namespace ui
