/*
 * Tests the shop's printable QR materials, from the small text rules up to finished images. The
 * link, short link, letter and shop name helpers are checked on plain strings. Each material is
 * then rendered to PNG, measured and its code read back, and the drawn texts are looked up in the
 * picture.
 */
#include "core/render/store_qr_materials.h"

#include "core/tables/table_qr_read.h"

#include <gtest/gtest.h>

namespace {

core::StoreQrTexts qrTexts()
{
    core::StoreQrTexts t;
    t.headline = QStringLiteral("ສະແກນສັ່ງອອນລາຍ");
    t.subline = QStringLiteral("ສົ່ງທົ່ວລາວ · ໂອນ ຫຼື ຈ່າຍປາຍທາງ");
    t.footer = QStringLiteral("ສັ່ງເອງໄດ້ 24 ຊົ່ວໂມງ");
    t.shopName = QStringLiteral("ຮ້ານ ກາເຟ");
    t.brand = QColor(0xF5, 0x7C, 0x00);
    t.qrLink = QStringLiteral("https://s.example/q/abc?x=1");
    return t;
}

// Compares whole texts, not parts of them, so a one-letter search finds the letter circle and not
// a word containing that letter.
bool qrHasText(const core::Picture &pic, const QString &text)
{
    for (const core::DrawItem &i : pic.items())
        if (i.kind == core::DrawItem::Kind::Text && i.text.text() == text)
            return true;
    return false;
}

} // namespace

TEST(StoreQrMaterials, LinksLettersAndNames)
{
    EXPECT_EQ(core::storeQrData(QStringLiteral("https://a/q?x"), QStringLiteral("tent")), QStringLiteral("https://a/q?x?s=tent"));
    EXPECT_EQ(core::storeQrShortLink(QStringLiteral("https://a/q")), QStringLiteral("a/q"));
    // The scheme is removed only in lower case. Any other spelling stays as it is.
    EXPECT_EQ(core::storeQrShortLink(QStringLiteral("HTTPS://a/q")), QStringLiteral("HTTPS://a/q"));
    struct Case
    {
        const char *name;
        const char *letter;
    };
    // The leading word "ຮ້ານ" is skipped when a name follows it. Alone it supplies the letter,
    // together with its tone mark. Blank names give "ຂ", which is the letter of the fallback name
    // checked below once that word is skipped.
    for (const Case &c : {Case{"ຮ້ານ ກາເຟ", "ກ"}, Case{"", "ຂ"}, Case{"  ", "ຂ"}, Case{"Noy Shop", "N"}, Case{"ຮ້ານ", "ຮ້"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::storeQrLetter(QString::fromUtf8(c.name)), QString::fromUtf8(c.letter));
    }
    EXPECT_EQ(core::storeQrShopName(QStringLiteral("  ")), QStringLiteral("ຮ້ານຂອງເຮົາ"));
}

TEST(StoreQrMaterials, EachMaterialRendersAtItsSizeAndItsCodeReadsBack)
{
    const core::StoreQrTexts t = qrTexts();
    struct Case
    {
        const char *id;
        QSize size;
    };
    for (const Case &c : {Case{"tent", {1680, 2380}}, Case{"poster", {1785, 2526}}, Case{"pack", {384, 232}},
                 Case{"story", {1080, 1920}}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        QImage png;
        ASSERT_TRUE(png.loadFromData(core::storeQrPng(id, t), "PNG"));
        EXPECT_EQ(png.size(), c.size);
        // Comparing lists demands exactly one readable code in the image, and its link must carry
        // this material's own id.
        EXPECT_EQ(tabletest::readQrCodes(png), QStringList{core::storeQrData(t.qrLink, id)});
    }
    // A footer of spaces must not be drawn at all, whereas the normal footer is.
    core::StoreQrTexts blank = t;
    blank.footer = QStringLiteral("   ");
    EXPECT_TRUE(qrHasText(core::storeQrPicture(QStringLiteral("tent"), t), t.footer));
    EXPECT_FALSE(qrHasText(core::storeQrPicture(QStringLiteral("tent"), blank), blank.footer));
    EXPECT_TRUE(qrHasText(core::storeQrPicture(QStringLiteral("tent"), t), QStringLiteral("ກ"))) << "the letter circle";
}
