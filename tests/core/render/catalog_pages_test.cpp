/*
 * Checks how a price list is split into pages and drawn on them. Groups of products become one
 * flat list of steps, a bar, the rows and a gap for each group, and each step carries a height.
 * The paging turns those heights into ranges of steps, and the tests expect the pictures to follow
 * the same ranges. Several tests therefore take heights from the steps and compare them with
 * positions and texts found in the pictures. Content starts at y 210 on page 1 and at 120 on later
 * pages, and the limit for both is 1634.
 */
#include "core/render/catalog_pages.h"

#include "core/money/shop_currency.h"
#include "core/render/trace_helpers.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

using namespace core;
using rendertest::findText;
using rendertest::texts;

namespace {

using testmoney::lak;

// A fixed day keeps the header's date predictable: the tests expect it as 07/03/2026.
const QDate kToday(2026, 3, 7);

// The name doubles as the id, so distinct names also give distinct ids. The price is in kip and
// the foreign amount is counted in the given currency; with the defaults, 0 and LAK, no foreign
// price line is due.
Product catProduct(const QString &name, double price = 10000, double foreign = 0,
        const QString &code = "LAK")
{
    Product p;
    p.id = name;
    p.name = name;
    p.priceM = testmoney::money(price, "LAK");
    p.priceForeign = core::UnitCost(foreign);
    p.priceCurrency = code;
    return p;
}

CatalogHeader catHeader(QImage logo = {}, QString phone = "020 5555 1234")
{
    return {std::move(logo), "ຮ້ານທົດລອງ", std::move(phone), kToday};
}

// The product rows of a page, top to bottom, read by their names (dark, 22 px texts).
QStringList rowNames(const Picture &p)
{
    QStringList out;
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Text && i.text.style().pixelSize == 22
            && i.text.style().weight == 600)
            out << i.text.text();
    return out;
}

// Group bars are recognised by their corner radius of 10 alone, so a new radius, or another
// rectangle that shares it, changes what is counted here.
QList<double> barTops(const Picture &p)
{
    QList<double> out;
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Rect && i.radius == 10)
            out << i.rect.top();
    return out;
}

} // namespace

TEST(CatalogPages, NoGroupsGiveOneEmptyFirstPage)
{
    const QList<Picture> pages = catalogPictures({}, catHeader(), lak);
    ASSERT_EQ(pages.size(), 1);
    const QStringList t = texts(pages[0]);
    EXPECT_TRUE(t.contains("ຮ້ານທົດລອງ"));
    EXPECT_TRUE(t.contains("ລາຍກາຣສິນຄ້າ / ລາຄາ (Catalog)"));
    EXPECT_TRUE(t.contains("ໂທ: 020 5555 1234   ·   ວັນທີ 07/03/2026"));
    EXPECT_TRUE(t.contains("ໜ້າ 1/1"));
    // The page number stands at the left margin of 60, and 30 below the limit of 1634 for content.
    EXPECT_EQ(findText(pages[0], "ໜ້າ 1/1")->rect.topLeft(), QPointF(60, 1664));

    // Without a phone the caption and the dot between the two parts must go as well, which leaves
    // a text holding the date alone.
    const QList<Picture> noPhone = catalogPictures({}, catHeader({}, ""), lak);
    EXPECT_TRUE(texts(noPhone[0]).contains("ວັນທີ 07/03/2026"));
}

TEST(CatalogPages, PagingFollowsHeightsAlone)
{
    // Each expected pair is a half-open range of step indices: {1, 3} means steps 1 and 2. No
    // steps still give the range {0, 0}, so that there is one page to draw.
    struct Case
    {
        const char *what;
        QList<double> heights;
        QList<std::pair<int, int>> pages;
    };
    // Page 1 has room for 1634 - 210 = 1424 and a later page for 1634 - 120 = 1514, and a sum that
    // lands exactly on the limit still fits. The step of 3000 stays where it is because no page
    // could hold it and moving it would leave an empty page behind. In the last case 58 + 1366
    // fills page 1, so the gap of 14 opens page 2 and the next bar follows it.
    const QList<Case> cases{
            {"nothing", {}, {{0, 0}}},
            {"fits exactly", {1424}, {{0, 1}}},
            {"one over opens page 2", {1424, 1}, {{0, 1}, {1, 2}}},
            {"too tall stays on the empty page", {3000, 10}, {{0, 1}, {1, 2}}},
            {"later pages start at 120", {1424, 1514, 1}, {{0, 1}, {1, 2}, {2, 3}}},
            {"later page fills to 1634", {1424, 1000, 514}, {{0, 1}, {1, 3}}},
            {"a gap can open a page", {58, 1366, 14, 58}, {{0, 2}, {2, 4}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catalogPaging(c.heights), c.pages) << c.what;
}

TEST(CatalogPages, ProductsSortedByNameGroupsKeepOrder)
{
    const QList<CatalogGroup> groups{
            {"Zeta", {catProduct("banana"), catProduct("Apple"), catProduct("cherry")}},
            {"Alpha", {catProduct("date")}},
    };
    const QList<Picture> pages = catalogPictures(groups, catHeader(), lak);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(rowNames(pages[0]), QStringList({"Apple", "banana", "cherry", "date"}));
    const QStringList t = texts(pages[0]);
    EXPECT_LT(t.indexOf("Zeta"), t.indexOf("Alpha"));
    EXPECT_TRUE(t.contains("3 ລາຍກາຣ"));
    // The first bar starts at 210, so the group's name is drawn 10 below the top of the bar.
    EXPECT_EQ(findText(pages[0], "Zeta")->rect.topLeft(), QPointF(78, 220));
    const DrawItem *count = findText(pages[0], "3 ລາຍກາຣ");
    EXPECT_DOUBLE_EQ(count->rect.right(), 1162);
    EXPECT_EQ(count->color, qRgba(255, 255, 255, 179));
}

TEST(CatalogPages, ForeignPriceText)
{
    // Whole amounts lose their decimals and others show two. USD and CNY get a sign in front as
    // well as the code behind. Zero, a negative amount and LAK give an empty text, which means
    // that no line is drawn.
    const QList<std::tuple<double, QString, QString>> cases{
            {12.5, "USD", "$12.50 USD"},
            {300, "THB", "300 THB"},
            {10, "CNY", "¥10 CNY"},
            {10.25, "EUR", "10.25 EUR"},
            {0, "USD", ""},
            {-5, "USD", ""},
            {50, "LAK", ""},
    };
    for (const auto &[amount, code, want] : cases)
        EXPECT_EQ(catalogForeignPrice(UnitCost(amount), code), want)
                << amount << " " << code.toStdString();
}

TEST(CatalogPages, RowHeightFromTheTallerSide)
{
    // Plain names a foreign currency but has an amount of 0, and Kip has an amount but in LAK, so
    // neither may get a second price line. Dollar alone has both parts.
    Product plain = catProduct("Plain", 5000, 0, "USD");
    Product kip = catProduct("Kip", 5000, 20, "LAK");
    Product dollar = catProduct("Dollar", 5000, 12.5, "USD");
    // One group per product gives bar, row and gap three times, which puts the rows at steps 1, 4
    // and 7 in the order written here. In a single group the sorting would put Dollar first.
    const QList<CatalogStep> steps =
            catalogSteps({{"G", {plain}}, {"G", {kip}}, {"G", {dollar}}}, lak);
    ASSERT_EQ(steps.size(), 9);
    const QList<Picture> pages = catalogPictures({{"G", {plain, kip, dollar}}}, catHeader(), lak);
    const Picture &p = pages[0];
    const DrawItem *name = findText(p, "Plain");
    const DrawItem *price = nullptr;
    int foreignLines = 0;
    // Prices are the texts of 24 pixels. The first one found can stand for all three rows, because
    // each product costs 5000 and so has the same price text.
    for (const DrawItem &i : p.items()) {
        if (i.kind == DrawItem::Kind::Text && i.text.style().pixelSize == 24 && !price)
            price = &i;
        if (i.kind == DrawItem::Kind::Text && i.text.text().endsWith(" USD"))
            ++foreignLines;
    }
    ASSERT_TRUE(name && price);
    EXPECT_EQ(foreignLines, 1);
    EXPECT_DOUBLE_EQ(price->rect.right(), 1174);
    // A row is as tall as its taller side plus 22. The left side here is the name; the right side
    // is the price, to which a foreign line adds its own height and 2 more.
    const double plainH = std::max(name->rect.height(), price->rect.height()) + 22;
    EXPECT_DOUBLE_EQ(steps[1].height, plainH);
    EXPECT_DOUBLE_EQ(steps[4].height, plainH);
    const DrawItem *usd = findText(p, "$12.50 USD");
    ASSERT_TRUE(usd);
    EXPECT_DOUBLE_EQ(steps[7].height,
            std::max(name->rect.height(), price->rect.height() + usd->rect.height() + 2) + 22);
}

TEST(CatalogPages, SpecsLineJoinsKeyValuePairs)
{
    Product phone = catProduct("Phone X");
    phone.deviceType = "other";
    // A pair with a blank value is dropped whole, key included, so the expected line is
    // "Colour:Black" with no trace of "Empty".
    phone.specs = {{"Colour", "Black"}, {"Empty", "  "}};
    Product blank = catProduct("Blank");
    blank.specs = {{"Empty", " "}};
    const QList<CatalogStep> steps = catalogSteps({{"G", {phone, blank}}}, lak);
    const Picture page = catalogPictures({{"G", {phone, blank}}}, catHeader(), lak)[0];
    const DrawItem *spec = findText(page, "Colour:Black");
    ASSERT_TRUE(spec);
    const DrawItem *name = findText(page, "Phone X");
    // The 4 between name and details is counted again in the height of step 2 below; the two must
    // change together.
    EXPECT_DOUBLE_EQ(spec->rect.top(), name->rect.bottom() + 4);
    EXPECT_DOUBLE_EQ(spec->rect.left(), 66);
    // Sorted: "Blank" (row 1) before "Phone X" (row 2). All-blank details draw no line and
    // add no height.
    const DrawItem *blankName = findText(page, "Blank");
    int specLines = 0;
    for (const DrawItem &i : page.items())
        specLines += i.kind == DrawItem::Kind::Text && i.text.style().pixelSize == 15;
    EXPECT_EQ(specLines, 1);
    // One line of a 24 pixel price is 24 * 1.2 = 28.8 high, so even a row with a lower name needs
    // 28.8 + 22 = 50.8.
    EXPECT_DOUBLE_EQ(steps[1].height,
            std::max(blankName->rect.height(), 24 * 1.2) + 22);
    EXPECT_DOUBLE_EQ(steps[2].height, name->rect.height() + spec->rect.height() + 4 + 22);
}

TEST(CatalogPages, GroupBarCanEndAPage)
{
    // The heights of one row and one bar from a probe, then enough rows to leave exactly the
    // room of one bar at the foot of page 1.
    const QList<CatalogStep> probe = catalogSteps({{"G", {catProduct("p0")}}}, lak);
    const double rowH = probe[1].height;
    int rows = 1;
    // The sum is the start of the page, the first bar, the rows, the gap and the second bar. The
    // loop stops at the largest count that fits, so less than one row's height is left below the
    // second bar. With rows of 50 it would stop at 25: 210 + 58 + 1250 + 14 + 58 = 1590, and the
    // 44 left cannot take another row.
    while (210 + 58 + (rows + 1) * rowH + 14 + 58 <= 1634)
        ++rows;
    QList<Product> first;
    for (int i = 0; i < rows; ++i)
        first << catProduct(QString("p%1").arg(i, 3, 10, QChar('0')));
    const QList<CatalogGroup> groups{{"One", first}, {"Two", {catProduct("q")}}};
    const auto heights = [&] {
        QList<double> h;
        for (const CatalogStep &s : catalogSteps(groups, lak))
            h << s.height;
        return h;
    }();
    const auto paging = catalogPaging(heights);
    const QList<Picture> pages = catalogPictures(groups, catHeader(), lak);
    ASSERT_EQ(pages.size(), paging.size());
    ASSERT_GE(pages.size(), 2);
    // The second group's bar is the last step of page 1; its row opens page 2 at y 120.
    ASSERT_EQ(paging[0].second, rows + 3);
    EXPECT_EQ(barTops(pages[0]).size(), 2);
    EXPECT_TRUE(texts(pages[0]).contains("Two"));
    EXPECT_EQ(rowNames(pages[1]), QStringList({"q"}));
    // A name is drawn 4 below the top of its row, so 124 shows that the row began at 120.
    EXPECT_DOUBLE_EQ(findText(pages[1], "q")->rect.top(), 124);
    EXPECT_TRUE(texts(pages[1]).contains("ຮ້ານທົດລອງ — ລາຍກາຣສິນຄ້າ (ຕໍ່)"));
    EXPECT_TRUE(texts(pages[1]).contains(QString("ໜ້າ 2/%1").arg(pages.size())));
    EXPECT_FALSE(texts(pages[1]).contains("ລາຍກາຣສິນຄ້າ / ລາຄາ (Catalog)"));
}

TEST(CatalogPages, TallRowStaysOnItsEmptyPage)
{
    const QString longName = QString("ຊື່ຍາວຫຼາຍ ").repeated(900);
    const QList<CatalogGroup> groups{{"G", {catProduct("a"), catProduct(longName)}}};
    const QList<CatalogStep> steps = catalogSteps(groups, lak);
    // 1514 is all the room a later page has, so no page can hold this row. It still leaves page 1,
    // which already has content, and stays on page 2, which has none.
    ASSERT_GT(steps[2].height, 1634 - 120);
    const QList<Picture> pages = catalogPictures(groups, catHeader(), lak);
    ASSERT_EQ(pages.size(), 3); // bar and "a"; the long row alone; the gap
    EXPECT_EQ(rowNames(pages[1]), QStringList({longName}));
    EXPECT_DOUBLE_EQ(findText(pages[1], longName)->rect.top(), 124);
}

TEST(CatalogPages, LogoScaledAndHeaderShifted)
{
    QImage logo(200, 100, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    const Picture page = catalogPictures({}, catHeader(logo), lak)[0];
    const DrawItem *img = nullptr;
    for (const DrawItem &i : page.items())
        if (i.kind == DrawItem::Kind::Image)
            img = &i;
    ASSERT_TRUE(img);
    // The logo shrinks by 0.96 in both directions, from 200 x 100 to 192 x 96. The header texts
    // then start 20 to the right of it: 60 + 192 + 20 = 272.
    EXPECT_EQ(img->rect, QRectF(60, 60, 192, 96));
    EXPECT_EQ(findText(page, "ຮ້ານທົດລອງ")->rect.topLeft(), QPointF(272, 66));
    EXPECT_DOUBLE_EQ(findText(page, "ລາຍກາຣສິນຄ້າ / ລາຄາ (Catalog)")->rect.left(), 272);
}

TEST(CatalogPages, PngPagesDecodeAtA4AndCountByHand)
{
    QList<Product> a, b;
    for (int i = 0; i < 60; ++i) {
        // Every third product gets a foreign price line, so the rows differ in height and the
        // count of pages cannot come from a single row height.
        a << catProduct(QString("a%1").arg(i), 1000 + i, i % 3 ? 0 : 2.5, "USD");
        b << catProduct(QString("b%1").arg(i), 2000 + i);
    }
    const QList<CatalogGroup> groups{{"A", a}, {"B", b}};
    // By hand: fill pages in order by the step heights.
    const QList<CatalogStep> steps = catalogSteps(groups, lak);
    int byHand = 1;
    double y = 210;
    bool empty = true;
    for (const CatalogStep &s : steps) {
        // The flag matters for the very first step only. After a page break the same step is
        // placed at once, so a new page is never empty when the next step is tested.
        if (y + s.height > 1634 && !empty) {
            ++byHand;
            y = 120;
        }
        y += s.height;
        empty = false;
    }
    const QList<QByteArray> pngs = buildCatalogPngs(groups, {}, "ຮ້ານ", "", lak, kToday);
    ASSERT_EQ(pngs.size(), byHand);
    EXPECT_GT(byHand, 1);
    for (const QByteArray &png : pngs) {
        QBuffer buf;
        buf.setData(png);
        // The reader opens the closed buffer for reading by itself.
        QImageReader reader(&buf, "png");
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(1240, 1754));
    }
}
