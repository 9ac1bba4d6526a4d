/*
 * Checks the printed QR pages by reading them back: payloads go into a PDF, `readQrPages`
 * rasterises and scans it, and the texts found must equal those put in. A single A4 page, cards at
 * four a page and font errors are covered. The font is loaded first, since its family name goes
 * into each page builder.
 */
#include "core/print/pages/table_qr_pages.h"

#include "base/error.h"
#include "core/tables/table_qr.h"
#include "core/tables/table_qr_read.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

const QString kBase = QStringLiteral("https://shop.example/menu");

QList<TableQrCode> codes(int n)
{
    QList<TableQrCode> out;
    for (int i = 1; i <= n; ++i)
        out.append({QStringLiteral("ໂຕະ %1").arg(i), tableQrPayload(kBase, "s1", QString::number(i))});
    return out;
}

// The texts expected on one page, sorted because the scan returns them sorted, not in page order.
// `mid` stops at the end of the list.
QStringList payloads(const QList<TableQrCode> &codes, qsizetype from, qsizetype count)
{
    QStringList out;
    for (const TableQrCode &c : codes.mid(from, count))
        out << c.payload;
    out.sort();
    return out;
}

} // namespace

TEST(TableQrPages, OneCodeOnA4ReadsBack)
{
    const QString family = loadTableQrFont();
    const TableQrCode code{QStringLiteral("A 3"), tableQrPayload(kBase, "s1", "A 3")};
    const PageDocument doc = tableQrPagePdf(code, family);
    ASSERT_EQ(doc.pages().size(), 1u);
    // A4 in points, 210 by 297 mm; the margin of 56.69 points is 20 mm.
    EXPECT_NEAR(doc.pages()[0].sizePt.width(), 595.28, 0.01);
    EXPECT_NEAR(doc.pages()[0].sizePt.height(), 841.89, 0.01);
    EXPECT_NEAR(doc.pages()[0].marginsPt.left(), 56.69, 0.01);
    const auto pages = tabletest::readQrPages(doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], QStringList{code.payload});
}

TEST(TableQrPages, CardsFourAPageReadBack)
{
    const QString family = loadTableQrFont();
    // Two rows of 245-point cards fit between the 24-point margins, three do not.
    const double h = tableqr::cardHeightPt(family);
    EXPECT_LE(2 * h + tableqr::cardGapPt, 841.89 - 48);
    EXPECT_GT(3 * h + 2 * tableqr::cardGapPt, 841.89 - 48);

    const QList<TableQrCode> ten = codes(10);
    const PageDocument doc = tableQrCardsPdf(ten, family);
    // Ten codes fill pages of 4, 4 and 2.
    ASSERT_EQ(doc.pages().size(), 3u);
    const auto pages = tabletest::readQrPages(doc);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], payloads(ten, 0, 4));
    EXPECT_EQ(pages[1], payloads(ten, 4, 4));
    EXPECT_EQ(pages[2], payloads(ten, 8, 2));

    const auto one = tabletest::readQrPages(tableQrCardsPdf(codes(1), family));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], payloads(codes(1), 0, 1));
}

TEST(TableQrPages, MissingFontIsAnError)
{
    EXPECT_THROW(loadTableQrFont(QStringLiteral(":/fonts/none.ttf")), base::Error);
    // This path can be opened but gives no font data, so it must fail like a missing file.
    EXPECT_THROW(loadTableQrFont(QStringLiteral("/dev/null")), base::Error);
}
