/*
 * Compares the printer streams byte for byte with hex written out by hand, and checks the sizes
 * and pixels of the QR picture made for such printers. Small images with one or two black dots
 * show where each dot lands in the column and raster formats. The QR test first checks the layout
 * arithmetic alone, then uses that layout to find known pixels in a finished picture.
 */
#include "core/common/qr_image.h"
#include "core/print/escpos/escpos.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(EscPos, DensityFeedAndEndOfJob)
{
    // Levels outside 1 to 3 add nothing to the stream, so the printer keeps the density it has.
    // Between the levels only the fourth byte changes.
    const std::pair<int, const char *> density[] = {
        {0, ""}, {4, ""}, {-1, ""}, {1, "1b37077802"}, {2, "1b3707a002"}, {3, "1b3707c802"}};
    for (const auto &[level, bytes] : density)
        EXPECT_EQ(core::escpos::densityCmd(level), QByteArray::fromHex(bytes)) << level;
    EXPECT_EQ(core::escpos::feedDots(0), QByteArray());
    EXPECT_EQ(core::escpos::feedDots(-5), QByteArray());
    EXPECT_EQ(core::escpos::feedDots(176), QByteArray::fromHex("1b4ab0"));
    // One feed command carries at most 255 dots, so 300 is split into 255 and 45 (0x2d).
    EXPECT_EQ(core::escpos::feedDots(300), QByteArray::fromHex("1b4aff1b4a2d"));
    // Default line spacing comes back first, then a feed of 176 dots, then the cut. The feed must
    // come before the cut so that the last lines are clear of the blade.
    EXPECT_EQ(core::escpos::finishJob(), QByteArray::fromHex("1b321b4ab01d5600"));
}

TEST(EscPos, ColumnImageStripesDotsTopToBottomMostSignificantFirst)
{
    // 2 dots wide, 24 rows: a height already a multiple of 24 ends with one blank stripe.
    QImage img(2, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(0, 0, 0));       // top dot of column 0
    img.setPixel(1, 23, qRgb(127, 127, 127)); // grey 127 prints
    img.setPixel(1, 22, qRgb(128, 128, 128)); // grey 128 does not
    const QByteArray out = core::escpos::columnImage(img);
    // Line spacing is set to 0 first, so that the stripes join without gaps, and 1b32 restores it
    // at the end. Each column is three bytes: row 0 is the top bit of the first (80) and row 23
    // the lowest bit of the third (01). Had grey 128 in row 22 printed, that last byte would be
    // 03.
    const QByteArray expected = QByteArray::fromHex("1b61311c2e1b3300")
            + QByteArray::fromHex("1b2a210200")
            + QByteArray::fromHex("800000"
                                  "000001")
            + QByteArray::fromHex("0a") + QByteArray::fromHex("1b2a210200")
            + QByteArray::fromHex("000000"
                                  "000000")
            + QByteArray::fromHex("0a") + QByteArray::fromHex("1b32");
    EXPECT_EQ(out.toHex(), expected.toHex());

    // 25 rows need two stripes, the second padded with blank rows.
    QImage tall(1, 25, QImage::Format_RGB32);
    tall.fill(Qt::white);
    // Row 24 is the first row of the second stripe, hence the 80 there.
    tall.setPixel(0, 24, qRgb(0, 0, 0));
    EXPECT_EQ(core::escpos::columnImage(tall).toHex(),
            (QByteArray::fromHex("1b61311c2e1b3300") + QByteArray::fromHex("1b2a2101000000000a")
                    + QByteArray::fromHex("1b2a2101008000000a") + QByteArray::fromHex("1b32"))
                    .toHex());
}

TEST(EscPos, TransparentPixelsArePaper)
{
    QImage img(1, 1, QImage::Format_ARGB32);
    // A transparent pixel has colour value 0, which is black if its alpha is ignored; the single
    // data byte must still be 00.
    img.fill(Qt::transparent);
    EXPECT_EQ(core::escpos::rasterImage(img), QByteArray::fromHex("1c2e1d7630000100010000"));
}

TEST(EscPos, RasterImageRowsLeftmostDotFirst)
{
    QImage img(16, 2, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(15, 1, qRgb(0, 0, 0));
    // The header gives 2 bytes across and 2 rows, low byte first. Dot 0 is the top bit of its row
    // and dot 15 the lowest bit of the second byte.
    EXPECT_EQ(core::escpos::rasterImage(img).toHex(),
            QByteArray::fromHex("1c2e1d76300002000200"
                                "8000"
                                "0001")
                    .toHex());
}

struct LayoutCase
{
    int modules;
    double target;
    int m, q, s, t, o;
};

TEST(CrispQr, WholePixelModulesAndSidesOfEight)
{
    // The content is (modules + 2 × quiet) × module, and the side rounds it up to a multiple of 8.
    // For 25 modules at 300, a module of 11 gives 297, whose side of 304 is too wide, so 10 is
    // taken: 270, side 272, offset 1. The 177-module code keeps 2-pixel modules although its side
    // of 376 exceeds the target.
    const LayoutCase cases[] = {{25, 576, 21, 1, 567, 568, 0}, {25, 300, 10, 1, 270, 272, 1},
                                {21, 384, 16, 1, 368, 368, 0}, {177, 300, 2, 4, 370, 376, 3}};
    for (const LayoutCase &c : cases) {
        const core::CrispQrLayout l = core::crispQrLayout(c.modules, c.target);
        EXPECT_EQ(l.module, c.m) << c.modules << "@" << c.target;
        EXPECT_EQ(l.quiet, c.q) << c.modules << "@" << c.target;
        EXPECT_EQ(l.content, c.s) << c.modules << "@" << c.target;
        EXPECT_EQ(l.side, c.t) << c.modules << "@" << c.target;
        EXPECT_EQ(l.offset, c.o) << c.modules << "@" << c.target;
    }
    const auto img = core::crispQr(QStringLiteral("00020101021153034185802LA6304ABCD"), 576);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width() % 8, 0);
    EXPECT_LE(img->width(), 576);
    EXPECT_EQ(img->width(), img->height());
    const auto matrix = core::qrMatrix(QStringLiteral("00020101021153034185802LA6304ABCD"));
    ASSERT_TRUE(matrix.has_value());
    const core::CrispQrLayout l = core::crispQrLayout(matrix->size, 576);
    // The top-left finder's corner module is dark, the quiet zone white.
    EXPECT_EQ(img->pixel(l.quiet * l.module + l.offset, l.quiet * l.module + l.offset), qRgb(0, 0, 0));
    EXPECT_EQ(img->pixel(l.offset, l.offset), qRgb(255, 255, 255));
    EXPECT_FALSE(core::crispQr(QString(), 576).has_value());
    // 4,000 characters are more than the largest QR code can hold.
    EXPECT_FALSE(core::crispQr(QString(4000, QLatin1Char('x')), 576).has_value());
}

} // namespace
