/*
 * Checks the label strip for both paper widths, 576 dots for 80 mm and 384 for 58 mm. The picture
 * is inspected for text sizes, bar positions and total height, and its symbols are decoded again
 * to show that they carry the given code. The PNG is built separately from the same arguments, to
 * check its size, its grey text edges and the refusal of codes that cannot be drawn.
 */
#include "core/render/label_image.h"

#include "core/common/image_png.h"
#include "core/money/shop_currency.h"
#include "core/render/label_code.h"
#include "core/render/label_helpers.h"
#include "core/render/trace_helpers.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;
using rendertest::barBounds;
using rendertest::findText;
using rendertest::ofKind;

namespace {

using testmoney::lak;

// Thirteen digits, yet the default style draws them as Code 128, and the tests read them back as
// such.
const QString kEan = QStringLiteral("8851234567890");

// A missing text gives -1, which no expected size equals, so the check fails without following a
// null pointer.
double sizeOf(const Picture &p, const QString &text)
{
    const DrawItem *t = findText(p, text);
    return t ? t->text.style().pixelSize : -1;
}

} // namespace

TEST(LabelStrip, FullStyleWithABarcode)
{
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "80mm" : "58mm");
        const Picture p = buildLabelPicture(
                kEan, "ນ້ຳດື່ມ", "", LabelStyle(), "600ml", wide, testmoney::kip(12000));
        const double w = wide ? 576 : 384;
        EXPECT_EQ(p.size().width(), w);
        EXPECT_EQ(sizeOf(p, "ນ້ຳດື່ມ"), wide ? 24 : 20);
        EXPECT_EQ(sizeOf(p, "600ml"), wide ? 30 : 26);
        EXPECT_EQ(findText(p, "600ml")->text.style().weight, 700);
        EXPECT_EQ(sizeOf(p, kEan), wide ? 20 : 17);
        EXPECT_EQ(sizeOf(p, "12,000 ₭"), wide ? 40 : 34);

        const QList<DrawItem> bars = ofKind(p, DrawItem::Kind::Bar);
        ASSERT_FALSE(bars.isEmpty());
        const int n = labelModules(Symbology::Code128, kEan);
        // One module gets as many whole dots as fit between the side margins, but at least 2 and
        // at most 4. A symbol of 150 modules would get 520 / 150 = 3 dots on the wide strip and
        // 344 / 150 = 2 on the narrow one.
        const int m = std::clamp(int((w - 2 * (wide ? 28 : 20)) / n), 2, 4);
        double narrowest = 1e9;
        for (const DrawItem &b : bars) {
            EXPECT_TRUE(rendertest::onWholeDots(b.rect));
            narrowest = std::min(narrowest, b.rect.width());
        }
        // The stop pattern of Code 128 contains a bar one module wide, so the narrowest bar gives
        // the module width.
        EXPECT_EQ(narrowest, m);
        const QRectF symbol = barBounds(p);
        EXPECT_EQ(symbol.height(), wide ? 100 : 84);
        EXPECT_NEAR(symbol.left() + symbol.width() / 2, w / 2, m); // centred
        // Between the second line and the code line, 2 dots below the one and above the other
        // (to the nearest dot).
        EXPECT_NEAR(symbol.top(), findText(p, "600ml")->rect.bottom() + 3 + 2, 0.5);
        EXPECT_NEAR(findText(p, kEan)->rect.top(), symbol.bottom() + 2, 0.5);
        EXPECT_EQ(rendertest::readBack(p, ZXing::BarcodeFormat::Code128), kEan.toStdString());

        // Not made black and white: anti-aliased text edges stay grey.
        const std::optional<QImage> png = decodeUiImage(buildLabelPng(
                kEan, "ນ້ຳດື່ມ", "", LabelStyle(), "600ml", wide, testmoney::kip(12000)));
        ASSERT_TRUE(png);
        EXPECT_EQ(png->size(), p.toImage().size());
        bool grey = false;
        for (int y = 0; y < png->height() && !grey; ++y)
            for (int x = 0; x < png->width() && !grey; ++x)
                grey = qGray(png->pixel(x, y)) > 40 && qGray(png->pixel(x, y)) < 215;
        EXPECT_TRUE(grey);
    }
}

TEST(LabelStrip, SizesAndHeights)
{
    // Without a code, the texts are 1.4 times larger and there is no symbol or code line.
    {
        const Picture p = buildLabelPicture(
                "", "ນ້ຳດື່ມ", "", LabelStyle(), "600ml", true, testmoney::kip(12000));
        EXPECT_DOUBLE_EQ(sizeOf(p, "ນ້ຳດື່ມ"), 24 * 1.4);
        EXPECT_DOUBLE_EQ(sizeOf(p, "600ml"), 30 * 1.4);
        EXPECT_DOUBLE_EQ(sizeOf(p, "12,000 ₭"), 40 * 1.4);
        EXPECT_TRUE(ofKind(p, DrawItem::Kind::Bar).isEmpty());
        // The three are name, second line and price; the shop name is empty and takes no line.
        EXPECT_EQ(ofKind(p, DrawItem::Kind::Text).size(), 3);
    }
    // A QR alone: a band of 240 / 200 plus 4, and 2 more dots in the running height.
    const LabelStyle qrOnly = LabelStyle().copyWith(
            {.code = "qr", .codeText = false, .name = false, .price = false, .shop = false, .sub = false});
    for (const bool wide : {true, false}) {
        const Picture p =
                buildLabelPicture("P-000123", "ນ້ຳ", "", qrOnly, "", wide, testmoney::kip(0));
        // That is 268 dots for 80 mm and 224 for 58 mm: top margin, band, 2 more dots, bottom
        // margin.
        EXPECT_EQ(p.size().height(), wide ? 10 + 244 + 2 + 12 : 8 + 204 + 2 + 10);
        const QRectF qr = barBounds(p);
        // Modules take whole dots, so the symbol may be smaller than its band but not larger.
        EXPECT_LE(qr.height(), wide ? 240 : 200);
        EXPECT_NEAR(qr.center().x(), p.size().width() / 2, 1);
        EXPECT_EQ(rendertest::readBack(p, ZXing::BarcodeFormat::QRCode), "P-000123");
    }
    // Everything off: the name alone at 1.4 times, up to two lines; 10 + (h + 3) + 12.
    {
        // The name is drawn although the style turns it off, because the strip would otherwise be
        // blank. The code, shop, second line and price passed below stay hidden.
        const LabelStyle off = LabelStyle().copyWith(
                {.code = "none", .codeText = false, .name = false, .price = false, .shop = false, .sub = false});
        const QString name = "ເສື້ອຢືດ ຜ້າຝ້າຍ ສີຂາວ ຂະໜາດໃຫຍ່ ສຳລັບຜູ້ຊາຍ ແລະ ຜູ້ຍິງ ລຸ້ນໃໝ່ ປີນີ້ ລາຄາພິເສດ";
        const Picture p =
                buildLabelPicture(kEan, name, "ຮ້ານ", off, "600ml", true, testmoney::kip(5000));
        const QList<DrawItem> texts = ofKind(p, DrawItem::Kind::Text);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_DOUBLE_EQ(texts[0].text.style().pixelSize, 24 * 1.4);
        EXPECT_EQ(texts[0].text.lineCount(), 2);
        EXPECT_DOUBLE_EQ(p.size().height(), 10 + (texts[0].text.height() + 3) + 12);
    }
    // The shop line when the style shows it, and a price of 0.
    {
        // The shop name is trimmed before it is drawn, and a price of 0 is still printed as a
        // price.
        const Picture p = buildLabelPicture("", "ນ້ຳ", "  ຮ້ານດີ ",
                LabelStyle().copyWith({.shop = true}), "", false, testmoney::kip(0));
        EXPECT_EQ(sizeOf(p, "ຮ້ານດີ"), 17);
        EXPECT_TRUE(findText(p, "0 ₭"));
    }
}

TEST(LabelStrip, LongAndRefusedCodes)
{
    // Modules stay 2 dots wide and the symbol runs past the strip's edges.
    const QString longCode = QString("ABCDEFGHIJ").repeated(6);
    // The 60 letters take 11 modules each, so at 2 dots they alone need 1320 dots on a strip of
    // 384. The symbol is centred, so it runs over both edges, and the left one becomes negative.
    const Picture p =
            buildLabelPicture(longCode, "ນ້ຳ", "", LabelStyle(), "", false, testmoney::kip(1000));
    const QRectF symbol = barBounds(p);
    EXPECT_LT(symbol.left(), 0);
    EXPECT_GT(symbol.right(), 384);
    for (const DrawItem &b : ofKind(p, DrawItem::Kind::Bar))
        EXPECT_EQ(int(b.rect.width()) % 2, 0);
    // Code 128 covers ASCII and has no Lao letters, so building the label throws instead of
    // drawing a wrong symbol.
    EXPECT_THROW(buildLabelPng("ລາວ", "ນ້ຳ", "", LabelStyle(), "", true, testmoney::kip(0)),
            LabelCodeError);
    // The same code as a QR is fine.
    EXPECT_NO_THROW(buildLabelPng(
            "ລາວ", "ນ້ຳ", "", LabelStyle().copyWith({.code = "qr"}), "", true, testmoney::kip(0)));
}
