/*
 * Tests of the pieces a receipt is assembled from: the kit that stacks rows, the text boxes it
 * measures, the money formats, and the step to a black and white image. Rows are added to a
 * ReceiptKit from top to bottom and then either read back as draw items from finish() or rendered
 * with png(). Heights are worked out from the pads, gaps and line heights, since the image must be
 * exactly as tall as the traced rows. Both paper widths, 576 and 384 dots, are covered.
 */
#include "core/render/receipt_kit.h"
#include "support/money_values.h"

#include "base/lao_text.h"
#include "core/common/image_png.h"
#include "core/print/escpos/escpos.h"
#include "core/sale/cart_item.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cmath>

using namespace core;

namespace {

// Bytes that fail to load give a null image of size 0 × 0, so a bad PNG shows up in the size
// checks.
QImage decoded(const QByteArray &png)
{
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

// The comparison includes alpha, so white must be opaque to match 0xFFFFFFFF. An image without
// pixels passes, which is why the size is checked as well.
bool allOf(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

bool onlyBlackAndWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb p = image.pixel(x, y); p != 0xFFFFFFFF && p != 0xFF000000)
                return false;
    return true;
}

// Returns copies, so the result stays valid when the picture passed in is a temporary, as in the
// dashes test.
QList<DrawItem> itemsOf(const Picture &p, DrawItem::Kind kind)
{
    QList<DrawItem> out;
    for (const DrawItem &i : p.items())
        if (i.kind == kind)
            out << i;
    return out;
}

} // namespace

TEST(ReceiptKit, EmptyListIsThePadsAllWhite)
{
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        const ReceiptKit kit(ReceiptGeometry::receipt(wide));
        const QImage image = decoded(kit.png());
        // With no rows there is no gap either, just the top and bottom pads: 18 + 24 = 42 on wide
        // paper, 12 + 16 = 28 on narrow.
        EXPECT_EQ(image.size(), wide ? QSize(576, 42) : QSize(384, 28));
        EXPECT_TRUE(allOf(image, 0xFFFFFFFF));
    }
}

TEST(ReceiptKit, GapFollowsTheLastOperationToo)
{
    ReceiptKit wide(ReceiptGeometry::receipt(true));
    wide.space(10);
    // Top pad, the space itself, the gap after it, bottom pad. The gap is added after a row and
    // not between rows, so the last one has it too.
    EXPECT_EQ(wide.totalHeight(), 18 + 10 + 6 + 24);
    ReceiptKit narrow(ReceiptGeometry::receipt(false));
    narrow.space(10);
    EXPECT_EQ(decoded(narrow.png()).height(), 12 + 10 + 4 + 16);
}

TEST(ReceiptKit, ThresholdsByIntegerLuma)
{
    struct Case
    {
        const char *name;
        QRgb in;
        QRgb out;
    };
    // The border lies between 177, which prints black, and 178, which stays white. Red is dark
    // enough to print while yellow vanishes; the receipt's green and blue must come out black, or
    // coloured amounts would be lost on paper.
    const Case cases[] = {{"luma 177", qRgb(177, 177, 177), 0xFF000000},
            {"luma 178", qRgb(178, 178, 178), 0xFFFFFFFF}, {"red", qRgb(255, 0, 0), 0xFF000000},
            {"yellow", qRgb(255, 255, 0), 0xFFFFFFFF}, {"ink", 0xFF1A1A1A, 0xFF000000},
            {"receipt green", kGreen, 0xFF000000}, {"receipt blue", kBlue, 0xFF000000}};
    // One pixel per case in a single row, so the column number is the index of the case.
    QImage image(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < int(std::size(cases)); ++i)
        image.setPixel(i, 0, cases[i].in);
    const QByteArray png = imageToPng(image);
    // 8-bit RGBA: bit depth and colour type in the header.
    ASSERT_GT(png.size(), 26);
    // In a PNG the signature takes 8 bytes, the chunk length and name 8, width and height 8, so
    // the bit depth is byte 24 and the colour type byte 25. Type 6 is RGBA.
    EXPECT_EQ(quint8(png[24]), 8);
    EXPECT_EQ(quint8(png[25]), 6);
    const QImage out = decoded(png);
    // The printer's picture made without the PNG thresholds the same.
    const QImage grey = thresholdedImage(image);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(out.pixel(i, 0), cases[i].out);
        EXPECT_EQ(grey.pixel(i, 0), cases[i].out);
    }
}

// A network printer's job is made from the drawn picture itself: it must be the job made from
// the receipt's PNG read back, for a painted receipt and for translucent pixels alike.
TEST(ReceiptKit, PrinterJobFromThePictureIsTheJobFromItsPng)
{
    ReceiptKit kit(ReceiptGeometry::receipt(true));
    kit.dashed();
    kit.space(10);
    QImage painted = kit.finish().toImage();
    QImage translucent(40, 30, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::transparent);
    // In the premultiplied format no colour channel may exceed alpha, hence qPremultiply. The
    // alpha values vary from pixel to pixel, so blending differences between the two paths would
    // show up.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            translucent.setPixel(x, y, qPremultiply(qRgba(x * 6, y * 8, 120, (x * 7 + y * 5) % 256)));
    for (const QImage &image : {painted, translucent}) {
        SCOPED_TRACE(image.width());
        EXPECT_EQ(escpos::receiptJob(2, thresholdedImage(image), std::nullopt),
                escpos::receiptJob(2, decoded(imageToPng(image)), std::nullopt));
    }
}

TEST(ReceiptKit, DashesAreSevenOnFiveCutAtTheMargin)
{
    struct Case
    {
        bool wide;
        double firstStarts[3];
        double lastFrom, lastTo;
    };
    // Dashes repeat every 7 + 5 = 12 dots from the left margin. On narrow paper the thirtieth
    // starts at 14 + 29 × 12 = 362 and ends at 369, inside the margin at 370; the next would start
    // at 374 and is left out. On wide paper the last runs from 20 + 44 × 12 = 548 to 555, with the
    // margin at 556.
    for (const Case c : {Case{false, {14, 26, 38}, 362, 369}, Case{true, {20, 32, 44}, 548, 555}}) {
        SCOPED_TRACE(c.wide);
        ReceiptKit kit(ReceiptGeometry::receipt(c.wide));
        kit.dashed();
        const QList<DrawItem> dashes = itemsOf(kit.finish(), DrawItem::Kind::Line);
        ASSERT_GE(dashes.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dashes[i].line.x1(), c.firstStarts[i]);
        EXPECT_EQ(dashes.last().line.x1(), c.lastFrom);
        EXPECT_EQ(dashes.last().line.x2(), c.lastTo);
        const double top = c.wide ? 18 : 12;
        EXPECT_EQ(dashes[0].line.y1(), top + (c.wide ? 6 : 4.5));
    }
}

TEST(ReceiptKit, MoneyFormats)
{
    EXPECT_EQ(nf(base::Money::ofUnits(1200000, "LAK")), "1,200,000");
    EXPECT_EQ(nf(base::Money::ofUnits(0, "LAK")), "0");
    EXPECT_EQ(nf(base::Money::ofUnits(-1500, "THB")), "-1,500");
    // Dollar units are cents, so 1250 is 12.50 and rounds up to 13.
    EXPECT_EQ(nf(base::Money::ofUnits(1250, "USD")), "13"); // a counted dollar, to the whole dollar
    EXPECT_EQ(nfThb(BahtAmount::fromDouble(12.5)), "12.5");
    EXPECT_EQ(nfThb(BahtAmount::fromDouble(12)), "12");
    EXPECT_EQ(nfThb(BahtAmount::fromDouble(1000)), "1,000");
    // As a double 2.675 lies slightly below its written value, and plain rounding would give 2.67.
    EXPECT_EQ(nfThb(BahtAmount::fromDouble(2.675)), "2.68"); // to the satang, half away from zero
    // Adding the doubles would give 0.30000000000000004; the baht amounts add up to a clean 0.3.
    EXPECT_EQ(nfThb(BahtAmount::fromDouble(0.1) + BahtAmount::fromDouble(0.2)), "0.3");
    EXPECT_EQ(ccySym("USD"), "$");
    EXPECT_EQ(ccySym("CNY"), "¥");
    EXPECT_EQ(ccySym("THB"), "");
}

TEST(ReceiptKit, LinePriceInBahtOnlyWithBothPrices)
{
    Product p("b", "Beer", testmoney::kip(30000), "Drink", "");
    p.priceCurrency = "THB";
    p.priceForeign = core::UnitCost(100);
    const CartItem line(
            p, "Normal", "", {}, 2, base::Money::fromDouble(60000, QStringLiteral("LAK")));
    EXPECT_EQ(linePrice(line), "200 ບາດ");
    CartItem noKipPrice = line;
    // A kip price of 0 leaves nothing to relate the baht price to, so the line falls back to its
    // kip total, which the copy still carries.
    noKipPrice.product.priceM = testmoney::kip(0);
    EXPECT_EQ(linePrice(noKipPrice), "60,000");
}

TEST(ReceiptKit, DecodesPicturesAndRefusesGarbage)
{
    EXPECT_FALSE(decodeUiImage({}).has_value());
    // A correct 8-byte PNG signature followed by 10 bytes of text: the header alone must not be
    // enough to accept the data.
    EXPECT_FALSE(decodeUiImage(QByteArray("\x89PNG\r\n\x1a\nnot really", 18)).has_value());
    QImage small(3, 2, QImage::Format_ARGB32);
    small.fill(Qt::red);
    const auto back = decodeUiImage(encodePng(small));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), QSize(3, 2));
}

TEST(ReceiptKit, BoxedRowCentresBothSides)
{
    ReceiptKit kit(ReceiptGeometry::receipt(true));
    const TextBox left = kit.mk("ວັນທີ: 01/02/25  09:00", 23);
    const TextBox right = kit.mk("ຄິວ #7", 40, {.w = 700});
    kit.rowLRBoxed(left, right);
    const Picture p = kit.finish();
    const QList<DrawItem> boxes = itemsOf(p, DrawItem::Kind::Rect);
    ASSERT_EQ(boxes.size(), 1);
    const QRectF box = boxes[0].rect;
    // The box is the queue text plus 8 above and below. Its right edge sits on the margin, 576 −
    // 20 = 556.
    EXPECT_DOUBLE_EQ(box.height(), right.height() + 16);
    EXPECT_DOUBLE_EQ(box.right(), 556);
    EXPECT_EQ(boxes[0].stroke, 3);
    EXPECT_EQ(boxes[0].radius, 9);
    const QList<DrawItem> texts = itemsOf(p, DrawItem::Kind::Text);
    // The left text is lower than the box and is centred on it, so the two sides share a middle
    // line and not a top edge.
    EXPECT_DOUBLE_EQ(texts[0].rect.center().y(), box.center().y());
    EXPECT_EQ(texts[1].rect.topLeft(), box.topLeft() + QPointF(14, 8));
}

TEST(ReceiptKit, GroupHeaderRulesStopTenFromTheLabel)
{
    ReceiptKit kit(ReceiptGeometry::receipt(false));
    kit.groupHeader("ເຄື່ອງດື່ມ");
    const Picture p = kit.finish();
    const QList<DrawItem> rules = itemsOf(p, DrawItem::Kind::Line);
    const QList<DrawItem> texts = itemsOf(p, DrawItem::Kind::Text);
    ASSERT_EQ(rules.size(), 2);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].text.style().pixelSize, 18);
    EXPECT_EQ(rules[0].line.x1(), 14);
    // Both rules are measured from the drawn label, so they shrink as the label grows and keep 10
    // dots clear on either side.
    EXPECT_DOUBLE_EQ(rules[0].line.x2(), texts[0].rect.left() - 10);
    EXPECT_DOUBLE_EQ(rules[1].line.x1(), texts[0].rect.right() + 10);
    EXPECT_EQ(rules[0].stroke, 1.5);
    // Header (label + 2), its gap, then the space of one gap and its own gap.
    EXPECT_DOUBLE_EQ(kit.totalHeight(), 12 + texts[0].rect.height() + 2 + 4 + 4 + 4 + 16);
}

TEST(TextBox, HeightsAreWholeLinesOfTheMultiplier)
{
    for (const double mult : {1.18, 1.15, 1.1, 1.25}) {
        SCOPED_TRACE(mult);
        TextStyle style;
        style.pixelSize = 21;
        style.lineHeight = mult;
        style.maxWidth = 120;
        const TextBox box("ສະບາຍດີ ທຸກໆທ່ານ ທີ່ມາໃຊ້ບໍລິການ ຮ້ານຂອງພວກເຮົາ", style);
        EXPECT_GT(box.lineCount(), 1);
        // The height comes from the line count, pixel size and multiplier and not from the font's
        // own metrics, so it stays the same for glyphs with tall Lao marks. The width is the given
        // limit, even if the lines are shorter.
        EXPECT_DOUBLE_EQ(box.height(), box.lineCount() * 21 * mult);
        EXPECT_EQ(box.width(), 120);
    }
    TextStyle style;
    style.pixelSize = 20;
    const TextBox empty("", style);
    // An empty text still takes one line, 20 × 1.18 = 23.6 with the default multiplier.
    EXPECT_EQ(empty.lineCount(), 1);
    EXPECT_DOUBLE_EQ(empty.height(), 20 * 1.18);
}

TEST(TextBox, LaoWrapsBetweenWords)
{
    // No spaces at all: every break must fall where the Lao breaker puts a word boundary.
    const QString name = "ເຂົ້າຜັດໄກ່ໃສ່ໄຂ່ດາວແລະຜັກສົດພິເສດຈານໃຫຍ່ສຳລັບສອງຄົນ";
    TextStyle style;
    style.pixelSize = 27;
    style.weight = 700;
    style.maxWidth = 260;
    const TextBox box(name, style);
    ASSERT_GT(box.lineCount(), 1);
    // Joining the lines gives back the name, so wrapping neither loses letters nor leaves break
    // marks in the text.
    EXPECT_EQ(box.lineTexts().join(QString()), name);
    const QString marked = base::withLaoBreaks(name);
    QList<int> boundaries;
    int plain = 0;
    // The marked text has a zero-width space at each word boundary. Counting just the other
    // characters turns those marks into offsets in the plain name, which can be compared with line
    // ends.
    for (QChar c : marked) {
        if (c == QChar(0x200B))
            boundaries << plain;
        else
            ++plain;
    }
    int at = 0;
    const QStringList lines = box.lineTexts();
    // The last line is left out, as its end is the end of the text and not a break.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        at += int(lines[i].size());
        EXPECT_TRUE(boundaries.contains(at)) << "break inside a word at " << at;
    }
    QFontMetricsF metrics(style.font());
    // Half a pixel of tolerance allows for rounding in the font metrics.
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 260.5);
}

TEST(TextBox, MaxLinesCutsTheLastWithEllipsis)
{
    TextStyle style;
    style.pixelSize = 20;
    style.maxWidth = 150;
    style.maxLines = 2;
    const TextBox box("ຮ້ານຄ້າ ສົມພອນ ຈຳໜ່າຍ ເຄື່ອງໃຊ້ໄຟຟ້າ ແລະ ໂທລະສັບມືຖື ທຸກຊະນິດ", style);
    EXPECT_EQ(box.lineCount(), 2);
    EXPECT_TRUE(box.elided());
    EXPECT_TRUE(box.lineTexts().last().endsWith("…"));
    EXPECT_DOUBLE_EQ(box.height(), 2 * 20 * 1.18);
    // A limit above the lines needed must not add an ellipsis.
    style.maxLines = 5;
    EXPECT_FALSE(TextBox("ສັ້ນ", style).elided());
}

TEST(ReceiptKit, PaintedPictureIsPureBlackAndWhiteOfTheTracedHeight)
{
    ReceiptKit kit(ReceiptGeometry::receipt(false));
    kit.center(kit.mk("ຮ້ານ ທົດລອງ", 28, {.a = Qt::AlignHCenter, .w = 700}));
    kit.dashed();
    // Green text with smoothed edges gives colours and in-between shades before the threshold,
    // which makes the black and white check below meaningful.
    kit.sumRow("ຍອດຍ່ອຍ:", base::Money::ofUnits(155000, "LAK"), {.c = kGreen, .prefix = "- "});
    kit.solid(6);
    const QImage image = decoded(kit.png());
    // Row heights can be fractions, so the image is rounded up; rounding down would cut the last
    // row of pixels.
    EXPECT_EQ(image.height(), int(std::ceil(kit.totalHeight())));
    EXPECT_TRUE(onlyBlackAndWhite(image));
    // A blank sheet would pass the black and white check too, so something must have been drawn.
    EXPECT_FALSE(allOf(image, 0xFFFFFFFF));
}
