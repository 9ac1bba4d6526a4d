/*
 * Tests that lay out price labels into a recorded Picture and check its draw items instead of
 * comparing pixels with a stored image. A LabelStyle picks the parts to show, and the cell painter
 * turns it, with the code, name and price, into text and bar items. The tests find those items by
 * kind or exact text and compare sizes and positions. Where a barcode or QR is expected to scan,
 * the picture is also decoded, so a layout with tidy geometry but an unreadable code still fails.
 */
#include "core/render/label_cell.h"
#include "core/render/label_code.h"
#include "core/render/label_style.h"

#include "base/prefs.h"
#include "core/render/label_helpers.h"
#include "core/render/picture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using namespace core;

namespace {

using rendertest::ofKind;
using rendertest::onWholeDots;
using rendertest::readBack;

// Matches the whole text, so a joined title such as "name · 600ml" is not found by its name alone.
// The pointer refers into the picture's own list: keep the Picture alive while using it, and
// expect nullptr when nothing matches.
const DrawItem *textItem(const Picture &p, const QString &text)
{
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Text && i.text.text() == text)
            return &i;
    return nullptr;
}

const QString kPrice = QStringLiteral("12,000 ₭");

} // namespace

TEST(LabelStyle, JsonPresetsAndStorage)
{
    const LabelStyle def = LabelStyle::fromJson(nlohmann::ordered_json::object());
    EXPECT_EQ(def, LabelStyle());
    EXPECT_EQ(def.presetId(), "full");
    // An unknown code kind falls back to "barcode".
    EXPECT_EQ(LabelStyle::fromJson(nlohmann::ordered_json::parse(R"({"code":"ean13","name":0})")).code, "barcode");
    // The number 1 does not count as true for a flag, so shop keeps its default of false.
    const LabelStyle odd = LabelStyle::fromJson(nlohmann::ordered_json::parse(R"({"name":false,"shop":1})"));
    EXPECT_FALSE(odd.name);
    EXPECT_FALSE(odd.shop);
    // The stored text is compared as a string, so the order of the keys matters as well as their
    // values.
    EXPECT_EQ(base::dumpJson(def.toJson()),
            R"({"name":true,"sub":true,"price":true,"codeText":true,"shop":false,"code":"barcode"})");
    // Barcode and QR both count as "full", while switching the shop name on matches no preset and
    // gives an empty id.
    EXPECT_EQ(def.copyWith({.code = "qr"}).presetId(), "full");
    EXPECT_EQ(def.copyWith({.shop = true}).presetId(), "");
    EXPECT_EQ(def.copyWith({.code = "none", .codeText = false}).presetId(), "priceTag");
    EXPECT_EQ(labelPresets().size(), 4);
    for (const LabelPreset &p : labelPresets())
        EXPECT_EQ(p.style.presetId(), p.id);
    // codeText is still true here, yet the style is empty: without a code there is no code text to
    // show.
    EXPECT_TRUE(LabelStyle().copyWith({.code = "none", .name = false, .price = false, .sub = false}).isEmpty());
    EXPECT_NE(qHash(def), qHash(def.copyWith({.code = "qr"})));

    base::MemoryPrefs prefs;
    EXPECT_EQ(LabelStyle::load(prefs), LabelStyle());
    // Unreadable stored text loads as the default style, just like a missing entry.
    LabelStyle::prefKey.write(prefs, QStringLiteral("not json"));
    EXPECT_EQ(LabelStyle::load(prefs), LabelStyle());
    const LabelStyle qr = def.copyWith({.code = "qr", .shop = true});
    qr.save(prefs);
    EXPECT_EQ(LabelStyle::load(prefs), qr);

    // Zero and negative copy counts are raised to one.
    for (const int copies : {0, -3, 1})
        EXPECT_EQ(LabelPrintData{.copies = copies}.printCopies(), 1);
}

TEST(LabelCode, WholeDotModulesAndLimits)
{
    const QString code = "8851234567890";
    const int n = labelModules(Symbology::Code128, code);
    EXPECT_GT(n, 50);
    // 16 dots of the width are set aside and the rest is divided by the module count: (16 + 3n −
    // 16) / n gives 3 dots a module, so the bars are 3n wide.
    EXPECT_EQ(labelCodeSize(code, "barcode", 16 + 3 * n, 100), QSize(3 * n, 100));
    EXPECT_EQ(labelCodeSize(code, "barcode", 16 + 100 * n, 100).width(), 4 * n); // maxMod 4
    // This leaves n − 1 dots for n modules. A module cannot be narrower than one dot, so the size
    // is empty and the caller draws no code.
    EXPECT_EQ(labelCodeSize(code, "barcode", 15 + n, 100), QSize(0, 0)); // below one dot
    EXPECT_EQ(labelCodeSize(code, "barcode", 1000, 7), QSize(0, 0)); // lower than 8 dots
    EXPECT_EQ(labelCodeSize("", "barcode", 1000, 100), QSize(0, 0));
    EXPECT_EQ(labelCodeSize(code, "none", 1000, 100), QSize(0, 0));
    const int q = labelModules(Symbology::Qr, code);
    // For a QR two modules' worth of width is kept free: 10 × (q + 2) dots give modules of 10 dots
    // and a square of 10q.
    EXPECT_EQ(labelCodeSize(code, "qr", 10 * (q + 2), 999), QSize(10 * q, 10 * q));
    // Code 128 cannot hold Lao letters. That is an error and not an empty size, unlike a code that
    // merely lacks room.
    EXPECT_THROW(labelCodeSize("ລາວ", "barcode", 1000, 100), LabelCodeError);

    Picture p(QSizeF(400, 120));
    // The area starts at fractions of a dot on purpose. The bars must still land on whole dots, as
    // a blurred edge would change their widths in print.
    EXPECT_EQ(paintLabelCode(p, code, "barcode", QRectF(0.5, 10.25, 399.3, 100)), 100);
    const QList<DrawItem> bars = ofKind(p, DrawItem::Kind::Bar);
    ASSERT_FALSE(bars.isEmpty());
    for (const DrawItem &b : bars)
        EXPECT_TRUE(onWholeDots(b.rect));
    EXPECT_EQ(readBack(p, ZXing::BarcodeFormat::Code128), code.toStdString());
}

TEST(LabelCell, StackedOnAThirtyTwoByTwentyFiveLabel)
{
    Picture p(QSizeF(256, 200));
    paintLabelCell(p, QRectF(0, 0, 256, 200), LabelStyle(), "8851234567890", "ນ້ຳດື່ມ", kPrice,
            {.sub = "600ml"});
    const DrawItem *title = textItem(p, "ນ້ຳດື່ມ · 600ml");
    const DrawItem *price = textItem(p, kPrice);
    const DrawItem *codeText = textItem(p, "8851234567890");
    ASSERT_TRUE(title && price && codeText);
    // The title size is 0.12 of the label height: 0.12 × 200 = 24.
    EXPECT_EQ(title->text.style().pixelSize, 24);
    EXPECT_EQ(price->text.style().pixelSize, 30);
    EXPECT_EQ(codeText->text.style().pixelSize, 15);
    EXPECT_EQ(title->text.style().lineHeight, 1.1);
    const QList<DrawItem> bars = ofKind(p, DrawItem::Kind::Bar);
    ASSERT_FALSE(bars.isEmpty());
    // The start values lie outside the label, so the first bar replaces both and the loop ends
    // with the extent of the whole code.
    double top = 1e9, bottom = 0;
    for (const DrawItem &b : bars) {
        EXPECT_TRUE(onWholeDots(b.rect));
        top = std::min(top, b.rect.top());
        bottom = std::max(bottom, b.rect.bottom());
    }
    // In this stacked layout the bars may take at most 0.6 of the height: 0.6 × 200 = 120.
    EXPECT_LE(bottom - top, 120);
    EXPECT_GE(title->rect.top(), 8); // pad
    EXPECT_LT(title->rect.bottom(), top);
    EXPECT_GT(codeText->rect.top(), bottom);
    EXPECT_GT(price->rect.top(), codeText->rect.top());
    EXPECT_EQ(readBack(p, ZXing::BarcodeFormat::Code128), "8851234567890");
}

TEST(LabelCell, Layouts)
{
    const QString code = "P-000123";
    // QR with the code text only: stacked, QR takes the whole budget (no 0.6 × H cap).
    {
        Picture p(QSizeF(256, 200));
        // With name, price and second line off, just the QR and its code text share the height.
        const LabelStyle style = LabelStyle().copyWith({.code = "qr", .name = false, .price = false, .sub = false});
        paintLabelCell(p, QRectF(0, 0, 256, 200), style, code, "ນ້ຳ", kPrice);
        const QList<DrawItem> modules = ofKind(p, DrawItem::Kind::Bar);
        double top = 1e9, bottom = 0;
        for (const DrawItem &b : modules) {
            top = std::min(top, b.rect.top());
            bottom = std::max(bottom, b.rect.bottom());
        }
        EXPECT_GT(bottom - top, 0.6 * 200);
        const DrawItem *text = textItem(p, code);
        ASSERT_TRUE(text);
        EXPECT_GT(text->rect.top(), bottom);
        EXPECT_EQ(readBack(p, ZXing::BarcodeFormat::QRCode), code.toStdString());
    }
    // QR with the name: side by side, square within 0.46 × W, title up to three lines.
    {
        Picture p(QSizeF(400, 200));
        const QString longName = "ເສື້ອຢືດ ຜ້າຝ້າຍ ສີຂາວ ຂະໜາດໃຫຍ່ ສຳລັບຜູ້ຊາຍ ແລະ ຜູ້ຍິງ ລຸ້ນໃໝ່ ປີນີ້";
        paintLabelCell(p, QRectF(0, 0, 400, 200), LabelStyle().copyWith({.code = "qr"}), code, longName, kPrice);
        double right = 0;
        for (const DrawItem &b : ofKind(p, DrawItem::Kind::Bar))
            right = std::max(right, b.rect.right());
        // The pad of 8 on the left is taken off first, leaving the width of the square, which may
        // reach 0.46 × 400 = 184.
        EXPECT_LE(right - 8, 0.46 * 400);
        const DrawItem *title = textItem(p, longName);
        ASSERT_TRUE(title);
        EXPECT_LE(title->text.lineCount(), 3);
        EXPECT_GE(title->rect.left(), right);
    }
    // A code too long for one-dot modules is left out; the texts stay.
    {
        Picture p(QSizeF(120, 200));
        // Even at two digits per 11-module symbol, forty digits take 220 modules, more than the
        // 120 dots of the label.
        paintLabelCell(p, QRectF(0, 0, 120, 200), LabelStyle(), QString(40, u'7') + "ABC", "ນ້ຳ", kPrice);
        EXPECT_TRUE(ofKind(p, DrawItem::Kind::Bar).isEmpty());
        EXPECT_TRUE(textItem(p, "ນ້ຳ"));
        EXPECT_TRUE(textItem(p, kPrice));
    }
    // " · " only before a non-empty second line; name off: the second line alone.
    {
        Picture p(QSizeF(256, 200));
        // A second line of blanks counts as empty, so the title is the bare name without the
        // separator.
        paintLabelCell(p, QRectF(0, 0, 256, 200), LabelStyle(), code, "ນ້ຳ", kPrice, {.sub = "  "});
        EXPECT_TRUE(textItem(p, "ນ້ຳ"));
        Picture q(QSizeF(256, 200));
        paintLabelCell(q, QRectF(0, 0, 256, 200), LabelStyle().copyWith({.name = false}), code, "ນ້ຳ", kPrice,
                {.sub = "1L"});
        EXPECT_TRUE(textItem(q, "1L"));
    }
    // Everything off: the name alone, large (k = 1.6), up to two lines.
    {
        Picture p(QSizeF(256, 200));
        const LabelStyle off = LabelStyle().copyWith(
                {.code = "none", .codeText = false, .name = false, .price = false, .shop = false, .sub = false});
        paintLabelCell(p, QRectF(0, 0, 256, 200), off, code, "ນ້ຳດື່ມ", kPrice);
        const QList<DrawItem> texts = ofKind(p, DrawItem::Kind::Text);
        // Checked before indexing: one text also proves that neither the code nor the price was
        // drawn.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].text.text(), "ນ້ຳດື່ມ");
        // 0.12 × 1.6 × 200 = 38.4, so the size is not rounded to whole pixels.
        EXPECT_DOUBLE_EQ(texts[0].text.style().pixelSize, 0.12 * 1.6 * 200);
        EXPECT_EQ(texts[0].text.style().maxLines, 2);
    }
}

TEST(LabelText, FitShrinksButNotBelowSix)
{
    const TextBox fits = labelFitText("12,000 ₭", 30, 500, true);
    EXPECT_EQ(fits.style().pixelSize, 30);
    const TextBox shrunk = labelFitText("ກຂຄງຈສຊຍດຕຖທນບປຜຝພຟມຢຣລວຫອຮ", 30, 120);
    EXPECT_LT(shrunk.style().pixelSize, 30);
    EXPECT_GE(shrunk.style().pixelSize, 6);
    EXPECT_LE(shrunk.width(), 120);
    // Two hundred wide letters cannot fit 40 dots even at size 6. Shrinking stops there and the
    // text stays on one line.
    const TextBox floor = labelFitText(QString(200, u'W'), 30, 40);
    EXPECT_EQ(floor.style().pixelSize, 6);
    EXPECT_EQ(floor.lineCount(), 1);
}
