// The payment ring drawn, not only computed: colours read back from a 960 x 960 image, where
// the 0.04 radian gap after each segment is about 16 pixels wide on the ring's middle line.

#include "ui/kit/charts/donut_chart.h"

#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr int kSide = 960;

QImage drawRing(const QList<ui::kit::DonutSegment> &segments, const QColor &empty)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ui::kit::paintDonut(painter, QSizeF(kSide, kSide), segments, empty);
    return image;
}

// The pixel on the ring's middle line at `degrees`, clockwise from three o'clock.
QRgb at(const QImage &image, double degrees)
{
    const double w = 0.16 * kSide;
    const double r = (kSide - w) / 2;
    const double a = degrees * std::numbers::pi / 180;
    return image.pixel(int(std::lround(kSide / 2.0 + r * std::cos(a))),
            int(std::lround(kSide / 2.0 + r * std::sin(a))));
}

} // namespace

TEST(DonutChart, SegmentsClockwiseFromTwelveWithGaps)
{
    const QImage ring = drawRing(ui::kit::paymentRingSegments(testmoney::kip(300), testmoney::kip(0), testmoney::kip(100)),
            ui::kit::paymentRingEmptyColor(false));
    const double gapDegrees = 0.04 * 180 / std::numbers::pi;
    EXPECT_EQ(at(ring, -88), 0xFF2E7D32u); // just clockwise of twelve: cash
    EXPECT_EQ(at(ring, 90), 0xFF2E7D32u);
    EXPECT_EQ(at(ring, 182), 0xFFC62828u); // just past nine: credit
    EXPECT_EQ(qAlpha(at(ring, 180 - gapDegrees / 2)), 0); // the gap after cash
    EXPECT_EQ(qAlpha(at(ring, 270 - gapDegrees / 2)), 0); // and after credit
    EXPECT_EQ(qAlpha(ring.pixel(kSide / 2, kSide / 2)), 0); // no centre
}

TEST(DonutChart, NothingToShowIsTheWholeRingInTheEmptyColour)
{
    for (const bool dark : {false, true}) {
        const QColor empty = ui::kit::paymentRingEmptyColor(dark);
        const QImage ring = drawRing(ui::kit::paymentRingSegments(testmoney::kip(0), testmoney::kip(0), testmoney::kip(0)), empty);
        for (const double degrees : {-90.0, 0.0, 90.0, 179.0, 268.0})
            EXPECT_EQ(at(ring, degrees), empty.rgba()) << degrees;
        EXPECT_EQ(empty.rgba(), dark ? 0xFF3A3733u : 0xFFE0E0E0u);
    }
    // A segment smaller than the gap shows nothing, and one below zero moves nothing.
    const QImage tiny = drawRing({{-5, Qt::blue}, {1000, Qt::green}, {1, Qt::red}}, Qt::gray);
    EXPECT_EQ(at(tiny, -88), QColor(Qt::green).rgba());
    EXPECT_EQ(qAlpha(at(tiny, -90.5)), 0);
}
