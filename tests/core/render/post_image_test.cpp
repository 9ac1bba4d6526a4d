/*
 * Tests of the square picture made for posting a product. They fill a ProductPost, build either
 * its Picture or the finished PNG, and look at the texts, their positions, a few pixels and the QR
 * code. Most checks use the Picture, where texts can be read exactly; the PNG is built where the
 * photo crop and the decoded QR matter. The tests start from one sample product and change just
 * the fields they are about.
 */
#include "core/render/post_image.h"

#include "core/money/shop_currency.h"
#include "core/tables/table_qr_read.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using core::DrawItem;
using core::ProductPost;

namespace {

// The sample has no old price, photo or flash mark, so tests add those themselves. The link
// carries an escaped slash, %2F, which must come back from the QR unchanged.
ProductPost samplePost()
{
    ProductPost p;
    p.name = QStringLiteral("ເສື້ອຍືດ");
    p.price = base::Money::ofUnits(20000, QStringLiteral("LAK"));
    p.link = QStringLiteral("https://shop.example/s/my-shop/p/P%2F1");
    p.shopName = QStringLiteral("ຮ້ານ ແກ້ວ");
    return p;
}

// Gives one entry per text item, with its wrapped lines joined by a newline. A contains() check on
// the result therefore needs the complete text of an item, not a part of it.
QStringList postTexts(const core::Picture &pic)
{
    QStringList out;
    for (const DrawItem &i : pic.items())
        if (i.kind == DrawItem::Kind::Text)
            out << i.text.lineTexts().join(QLatin1Char('\n'));
    return out;
}

// Matching by the start lets "20,000" find the price although a currency word follows it. Returns
// nullptr if no text starts that way, and the pointer lives as long as the picture.
const DrawItem *postTextItem(const core::Picture &pic, const QString &starts)
{
    for (const DrawItem &i : pic.items())
        if (i.kind == DrawItem::Kind::Text && i.text.text().startsWith(starts))
            return &i;
    return nullptr;
}

QByteArray postPhoto(int w, int h)
{
    // Red left of 600, green in the middle, blue right of 1400 (of a 2000 wide photo).
    QImage img(w, h, QImage::Format_RGB32);
    // The colour borders are shares of the width, so for 2000 pixels they fall at 600 and 1400.
    // PNG keeps the colours exact, which the pixel checks rely on.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            img.setPixel(x, y, x < w * 0.3 ? qRgb(255, 0, 0) : x > w * 0.7 ? qRgb(0, 0, 255) : qRgb(0, 255, 0));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

TEST(ProductPostImage, BadgeAndStruckPriceFollowThePrices)
{
    struct Case
    {
        double compare;
        double price;
        int pct;
        bool struck;
    };
    // The badge is the rounded saving: 40,000 of 60,000 is 66.7, shown as 67. From 1000 to 999
    // saves 0.1 percent, which rounds to 0, so the old price is struck but no badge appears. From
    // 200 to 199 is 0.5 and rounds up to 1. An old price that is missing, equal or lower shows
    // neither.
    for (const Case &c : {Case{60000, 20000, 67, true}, Case{20000, 20000, 0, false}, Case{0, 20000, 0, false},
                 Case{10000, 20000, 0, false}, Case{1000, 999, 0, true}, Case{200, 199, 1, true}}) {
        SCOPED_TRACE(c.compare);
        ProductPost p = samplePost();
        p.comparePrice = base::Money::fromDouble(c.compare, QStringLiteral("LAK"));
        p.price = base::Money::fromDouble(c.price, QStringLiteral("LAK"));
        EXPECT_EQ(core::discountPct(p), c.pct);
        const QStringList texts = postTexts(core::productPostPicture(p));
        // For a percentage of 0 this also makes sure that no "-0%" badge is drawn.
        EXPECT_EQ(texts.contains(QStringLiteral("-%1%").arg(c.pct)), c.pct > 0);
        EXPECT_EQ(texts.contains(core::postMoney(p.comparePrice)), c.struck);
    }
    ProductPost p = samplePost();
    p.comparePrice = base::Money::ofUnits(60000, QStringLiteral("LAK"));
    // The struck price is a bare number while the current price carries the currency word, so the
    // two texts differ even for equal amounts.
    EXPECT_TRUE(postTexts(core::productPostPicture(p)).contains(QStringLiteral("60,000")));
    EXPECT_TRUE(postTexts(core::productPostPicture(p)).contains(QStringLiteral("20,000 ກີບ")));
    ProductPost dollars = samplePost();
    dollars.price = base::Money::fromDouble(12.5, QStringLiteral("USD"));
    EXPECT_TRUE(postTexts(core::productPostPicture(dollars))
                        .contains(QStringLiteral("12.50 ") + core::ccyWord(QStringLiteral("USD"))));

    // A price wide enough to leave less than 30 of 720: no struck price, the badge stays.
    p.price = base::Money::ofUnits(999999999999, QStringLiteral("LAK"));
    // The old price is ten times the new one, hence the badge of 90 percent, and both are too long
    // to share the row.
    p.comparePrice = base::Money::ofUnits(9999999999999, QStringLiteral("LAK"));
    const QStringList wide = postTexts(core::productPostPicture(p));
    EXPECT_FALSE(wide.contains(core::postMoney(p.comparePrice)));
    EXPECT_TRUE(wide.contains(QStringLiteral("-90%")));
}

TEST(ProductPostImage, LongNamesWrapAndPushTheRestDown)
{
    ProductPost p = samplePost();
    const core::Picture shortPic = core::productPostPicture(p);
    p.name = QString(QStringLiteral("ເສື້ອຍືດ ຄໍກົມ ຜ້າຝ້າຍ ")).repeated(12);
    const core::Picture longPic = core::productPostPicture(p);
    const DrawItem *name = postTextItem(longPic, QStringLiteral("ເສື້ອຍືດ"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text.lineCount(), 2);
    EXPECT_TRUE(name->text.lineTexts().last().endsWith(QStringLiteral("…")));
    const double shortY = postTextItem(shortPic, QStringLiteral("20,000"))->rect.top();
    const double longY = postTextItem(longPic, QStringLiteral("20,000"))->rect.top();
    // The price moves down by exactly the height the name gained, so the gap between them does not
    // depend on the line count.
    EXPECT_DOUBLE_EQ(longY - shortY, name->text.height() - postTextItem(shortPic, QStringLiteral("ເສື້ອຍືດ"))->text.height());
    EXPECT_GT(postTextItem(longPic, QStringLiteral("ຮ້ານ ແກ້ວ"))->rect.top(), postTextItem(shortPic, QStringLiteral("ຮ້ານ ແກ້ວ"))->rect.top());
}

TEST(ProductPostImage, PhotoCoversTheAreaAndTheQrReadsBack)
{
    ProductPost p = samplePost();
    p.isFlash = true;
    p.imageBytes = postPhoto(2000, 500);
    QImage png;
    ASSERT_TRUE(png.loadFromData(core::buildProductPostPng(p), "PNG"));
    // Squeezing the photo to fit would put red at the left edge and blue at the right, both with a
    // green value of 0.
    EXPECT_EQ(png.size(), QSize(1080, 1080));
    // A wide photo loses equal strips left and right: the middle (green) reaches both edges.
    EXPECT_EQ(QColor(png.pixel(2, 700)).green(), 255);
    EXPECT_EQ(QColor(png.pixel(1077, 700)).green(), 255);
    // Comparing with a one-entry list also checks that the picture holds a single readable QR.
    EXPECT_EQ(tabletest::readQrCodes(png), QStringList{p.link});
    EXPECT_TRUE(postTexts(core::productPostPicture(p)).contains(QStringLiteral("FLASH SALE")));

    // Bytes that cannot be decoded and an absent photo end in the same placeholder text, so a bad
    // photo does not stop the post.
    p.imageBytes = QByteArray("not a photo");
    EXPECT_TRUE(postTexts(core::productPostPicture(p)).contains(QStringLiteral("ບໍ່ມີຮູບ")));
    p.imageBytes.reset();
    EXPECT_TRUE(postTexts(core::productPostPicture(p)).contains(QStringLiteral("ບໍ່ມີຮູບ")));
}
