/*
 * Checks the A5 ticket page in its four styles by looking into the drawn picture rather than at
 * pixels, except for the last test, which decodes the PNG. Each test starts from the same complete
 * ticket, changes a field or two and draws it again. It then finds texts by their content, and
 * table rows by the colour of their rules, and compares places between the two drawings. Expected
 * positions and colours are those of the layouts, so a change to a style's layout must be followed
 * here.
 */
#include "core/render/hold_a5.h"

#include "core/money/shop_currency.h"
#include "core/render/trace_helpers.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace core;
using rendertest::findText;
using rendertest::texts;

namespace {

// The order counts: the first test compares these words one by one with the list of styles that
// the code offers.
const QStringList kStyles{"classic", "modern", "minimal", "formal"};

// The sums agree with each other: 450,000 + 2 * 25,000 = 500,000, and less the deposit of 100,000
// the balance is 400,000. No deposit method, note, terms, logo or QR is set here, so tests add
// these where they need them.
HoldA5Data ticket()
{
    HoldA5Data d;
    d.kindTitle = "ໃບຮັບເຄື່ອງ";
    d.numberLabel = "R-0001";
    d.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    d.dueAt = QDateTime(QDate(2026, 3, 9), QTime(17, 0));
    d.shopName = "ຮ້ານສ້ອມມືຖື";
    d.shopPhone = "020 5555 1234";
    d.customerName = "ທ້າວ ບຸນມີ";
    d.phone = "020 7777 8888";
    d.createdBy = "ນາງ ແກ້ວ";
    d.lines = {{1, "ປ່ຽນໜ້າຈໍ", "", testmoney::kip(450000), testmoney::kip(450000)},
            {2, "ຟິມກັນຮອຍ", "", testmoney::kip(25000), testmoney::kip(50000)}};
    d.total = testmoney::kip(500000);
    d.deposit = testmoney::kip(100000);
    d.receiverCaption = "ຜູ້ຮັບເຄື່ອງ";
    return d;
}

// For texts where a label and its value are drawn as one item, so that the whole text is not known
// in advance. The result points into the picture, which must outlive it.
const DrawItem *textStarting(const Picture &p, const QString &prefix)
{
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Text && i.text.text().startsWith(prefix))
            return &i;
    return nullptr;
}

// A text that was not drawn gives -1 instead of a null pointer to follow, so a check such as
// "below 1334" fails with a plain message.
double topOf(const Picture &p, const QString &text)
{
    const DrawItem *i = findText(p, text);
    return i ? i->rect.top() : -1;
}

// The y of the lowest horizontal rule drawn in `colour` across the table: a table's rows
// each end with one.
QList<double> rowRules(const Picture &p, QRgb colour)
{
    QList<double> ys;
    // Equal y at both ends leaves out vertical lines of the same colour.
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Line && i.color == colour && i.line.y1() == i.line.y2())
            ys << i.line.y1();
    return ys;
}

int countTexts(const Picture &p, QRgb colour)
{
    int n = 0;
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Text && i.text.style().color == colour)
            ++n;
    return n;
}

} // namespace

TEST(HoldA5, UnknownStyleWordsDrawTheClassicPage)
{
    const HoldA5Data d = ticket();
    const QStringList classic = texts(holdA5Picture(d, "classic"));
    // Style words must match exactly: a capital letter or a trailing blank already makes a word
    // unknown. Comparing the complete list of texts is enough, because each of the other styles
    // has a list that differs from the classic one.
    for (const char *word : {"", "x", "Modern", "classic "})
        EXPECT_EQ(texts(holdA5Picture(d, word)), classic) << word;
    for (const QString &word : {QStringLiteral("modern"), QStringLiteral("minimal"), QStringLiteral("formal")})
        EXPECT_NE(texts(holdA5Picture(d, word)), classic) << word.toStdString();
    ASSERT_EQ(holdA5Styles().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(holdA5Styles()[i].word, kStyles[i]);
}

TEST(HoldA5, FormatsAndMonogram)
{
    EXPECT_EQ(holdA5Qty(3.0), "3");
    EXPECT_EQ(holdA5Qty(0.5), "0.5");
    // Kip have no decimals on the page, so 1234.4 is rounded to 1,234.
    EXPECT_EQ(holdA5Money(testmoney::money(1234.4, "LAK")), "1,234");
    EXPECT_EQ(holdA5Money(testmoney::kip(0)), "0");
    EXPECT_EQ(holdA5Date(QDateTime(QDate(2026, 3, 7), QTime(23, 59))), "07/03/2026");

    // A consonant with its tone mark is one cluster; leading blanks do not count.
    EXPECT_EQ(holdA5Monogram("   ກ່ອນ ຮ້ານ"), "ກ່");
    EXPECT_EQ(holdA5Monogram("Zebra"), "Z");
    // An empty or blank shop name falls back to "A", so the monogram is never empty.
    EXPECT_EQ(holdA5Monogram(""), "A");
    EXPECT_EQ(holdA5Monogram("  \t "), "A");

    HoldA5Data d = ticket();
    d.shopName = "  ກ່ອນ";
    EXPECT_NE(findText(holdA5Picture(d, "classic"), "ກ່"), nullptr);
    EXPECT_NE(findText(holdA5Picture(d, "formal"), "ກ່"), nullptr);
    // A logo takes the monogram's place, so the letter must be gone once an image is set.
    d.logo = QImage(40, 40, QImage::Format_RGB32);
    EXPECT_EQ(findText(holdA5Picture(d, "classic"), "ກ່"), nullptr);
}

TEST(HoldA5, TermsAndTheReminder)
{
    HoldA5Data d = ticket();
    // Terms made of blanks count as no terms, and the page then shows the reminder in their place,
    // held to two lines.
    d.terms = "   ";
    for (const QString &style : kStyles) {
        const Picture page = holdA5Picture(d, style);
        const DrawItem *reminder = findText(page, "ກະລຸນາເກັບໃບນີ້ໄວ້ ນຳມາຕອນມາຮັບ");
        ASSERT_NE(reminder, nullptr) << style.toStdString();
        EXPECT_EQ(reminder->text.style().maxLines, 2);
    }

    QString longTerms;
    for (int i = 0; i < 40; ++i)
        longTerms += "ຮັບປະກັນ 30 ວັນ ບໍ່ຮັບຄືນເຄື່ອງທີ່ຕົກນ້ຳ ";
    d.terms = longTerms;
    // The page is kept in a variable because the item found in it is read again further down,
    // after the second page has been drawn.
    const Picture plainPage = holdA5Picture(d, "modern");
    // The item keeps its full trimmed text although only four lines of it are drawn, so it can
    // still be found by that text.
    const DrawItem *plain = findText(plainPage, longTerms.trimmed());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->text.style().maxLines, 4);
    EXPECT_LE(plain->text.lineCount(), 4);
    EXPECT_TRUE(plain->text.elided());

    d.statusQr = QImage(150, 150, QImage::Format_RGB32);
    const Picture qrPage = holdA5Picture(d, "modern");
    const DrawItem *withQr = findText(qrPage, longTerms.trimmed());
    ASSERT_NE(withQr, nullptr);
    // A status QR takes room beside the terms: their width shrinks by 170 while the limit of four
    // lines stays.
    EXPECT_DOUBLE_EQ(plain->text.style().maxWidth - withQr->text.style().maxWidth, 170);
}

TEST(HoldA5, AnEmptyTicketStillShowsItsRuledRows)
{
    HoldA5Data d = ticket();
    d.lines.clear();
    // Classic: numbers and grid, rows of 58 from below the head (y 490 + 58) to 1334.
    const Picture classic = holdA5Picture(d, "classic");
    const QList<double> rules = rowRules(classic, 0xFFD5DCEA);
    // The space for rows is 1334 - 522 = 812, which is exactly 14 rows of 58. The classic page
    // fills it with empty rows even when the ticket has no lines.
    ASSERT_EQ(rules.size(), int((1334 - (438 + 26 + 58)) / 58));
    EXPECT_LE(rules.last(), 1334 + 1);
    EXPECT_EQ(countTexts(classic, 0xFFD9D9D9), rules.size()); // the pale numbers
    // The rows are numbered from 1, so the last pale number equals the count of rows, 14.
    EXPECT_NE(findText(classic, QString::number(rules.size())), nullptr);

    // Modern has no grid: its empty rows carry no numbers.
    const Picture modern = holdA5Picture(d, "modern");
    EXPECT_GT(rowRules(modern, 0xFFF1E4D4).size(), 10);
    EXPECT_EQ(countTexts(modern, 0xFFD9D9D9), 0);
}

TEST(HoldA5, ManyLinesPushTotalsDownAndSignaturesStay)
{
    HoldA5Data d = ticket();
    d.lines.clear();
    // Thirty rows of 58 would take 1740, far more than the 812 that an empty table fills. The
    // total and the terms follow the table downwards, while the page size and the signatures do
    // not react.
    for (int i = 0; i < 30; ++i)
        d.lines.append({1, QStringLiteral("ລາຍການ %1").arg(i + 1), "", testmoney::kip(1000),
                testmoney::kip(1000)});
    d.total = testmoney::kip(30000);
    d.deposit = testmoney::kip(0);
    const Picture normal = holdA5Picture(ticket(), "classic");
    const Picture many = holdA5Picture(d, "classic");
    for (int i = 0; i < 30; ++i)
        EXPECT_NE(findText(many, QStringLiteral("ລາຍການ %1").arg(i + 1)), nullptr) << i;
    EXPECT_GT(topOf(many, "ລວມທັງໝົດ"), 1334);
    EXPECT_GT(topOf(many, "ໝາຍເຫດ / ເງື່ອນໄຂ"), 1334);
    EXPECT_EQ(many.size(), QSizeF(kHoldA5Width, kHoldA5Height));
    // The signature captions keep their places.
    EXPECT_EQ(topOf(many, "ຜູ້ຮັບເຄື່ອງ"), topOf(normal, "ຜູ້ຮັບເຄື່ອງ"));

    // A line with a detail is 24 pixels taller.
    HoldA5Data two = ticket();
    two.lines = {{1, "ກ", "", testmoney::kip(1), testmoney::kip(1)},
            {1, "ຂ", "", testmoney::kip(1), testmoney::kip(1)}};
    const QList<double> plain = rowRules(holdA5Picture(two, "classic"), 0xFFD5DCEA);
    two.lines[0].detail = "ສີດຳ 128GB";
    const Picture detailed = holdA5Picture(two, "classic");
    const QList<double> tall = rowRules(detailed, 0xFFD5DCEA);
    // Each row ends with a rule, so the first rule shows the height of the first row. The second
    // row has no detail and keeps its 58, which shows that the extra 24 belongs to one row and is
    // not spread over the table.
    EXPECT_DOUBLE_EQ(tall[0] - plain[0], 24);
    EXPECT_DOUBLE_EQ(tall[1] - tall[0], 58);
    EXPECT_NE(findText(detailed, "ສີດຳ 128GB"), nullptr);
}

TEST(HoldA5, DepositRowBalanceAndCurrencySign)
{
    const QString sign = ccySign(ShopCurrency::kip);
    const HoldA5Data d = ticket();
    HoldA5Data none = d;
    none.deposit = testmoney::kip(0);
    for (const QString &style : kStyles) {
        const Picture p = holdA5Picture(d, style);
        EXPECT_NE(findText(p, "ມັດຈຳ (ເງິນສົດ)"), nullptr) << style.toStdString();
        EXPECT_EQ(findText(holdA5Picture(none, style), "ມັດຈຳ (ເງິນສົດ)"), nullptr) << style.toStdString();
        // The formal style draws its amounts without the currency sign, the other three with it.
        // The name ends in an underscore because signed is a keyword.
        const bool signed_ = style != "formal";
        EXPECT_NE(findText(p, signed_ ? "400,000 " + sign : QStringLiteral("400,000")), nullptr)
                << style.toStdString();
        EXPECT_NE(findText(p, signed_ ? "500,000 " + sign : QStringLiteral("500,000")), nullptr)
                << style.toStdString();
    }
    // Without the deposit row the balance moves up by the row's spacing.
    EXPECT_DOUBLE_EQ(topOf(holdA5Picture(d, "modern"), "ຈ່າຍຕອນຮັບ")
                    - topOf(holdA5Picture(none, "modern"), "ຈ່າຍຕອນຮັບ"),
            46);
    EXPECT_DOUBLE_EQ(topOf(holdA5Picture(d, "minimal"), "ຈ່າຍຕອນຮັບ")
                    - topOf(holdA5Picture(none, "minimal"), "ຈ່າຍຕອນຮັບ"),
            42);

    // The deposit exceeds the total by 200,000. The balance stops at 0 and does not go negative,
    // and the method "Transfer" changes the word in brackets after the deposit's caption.
    HoldA5Data over = d;
    over.deposit = testmoney::kip(700000);
    over.depositMethod = "Transfer";
    const Picture p = holdA5Picture(over, "formal");
    EXPECT_NE(findText(p, "ມັດຈຳ (ໂອນ)"), nullptr);
    EXPECT_NE(findText(p, "0"), nullptr);
    EXPECT_EQ(findText(holdA5Picture(over, "classic"), "-200,000 " + sign), nullptr);
    EXPECT_NE(findText(holdA5Picture(over, "classic"), "0 " + sign), nullptr);
}

TEST(HoldA5, ANoteMovesTheTableDown)
{
    HoldA5Data d = ticket();
    HoldA5Data noted = d;
    noted.note = "ໜ້າຈໍແຕກ ເປີດບໍ່ຕິດ";
    // The table's head text "ລາຍການ" marks the table's top.
    const struct
    {
        // Each layout reserves its own height for a note, so the shift differs by style; for
        // minimal it is 432 - 342 = 90.
        const char *style;
        double shift;
    } cases[] = {{"classic", 56}, {"modern", 40}, {"minimal", 432 - 342}};
    for (const auto &c : cases) {
        const double before = topOf(holdA5Picture(d, c.style), "ລາຍການ");
        const double after = topOf(holdA5Picture(noted, c.style), "ລາຍການ");
        EXPECT_DOUBLE_EQ(after - before, c.shift) << c.style;
        EXPECT_NE(findText(holdA5Picture(noted, c.style), noted.note), nullptr) << c.style;
    }
}

TEST(HoldA5, MissingPickUpDateAndCustomerName)
{
    HoldA5Data d = ticket();
    d.dueAt.reset();
    d.customerName.clear();
    // The styles treat a missing value differently. Classic and modern leave out the pick-up
    // label, minimal keeps it and draws a dash, and formal keeps it without a dash. The prefix
    // search for classic would also find a label with a date behind it.
    EXPECT_EQ(textStarting(holdA5Picture(d, "classic"), "ນັດຮັບ"), nullptr);
    EXPECT_EQ(findText(holdA5Picture(d, "modern"), "ນັດຮັບ"), nullptr);
    const Picture minimal = holdA5Picture(d, "minimal");
    EXPECT_NE(findText(minimal, "ນັດຮັບ"), nullptr);
    EXPECT_EQ(texts(minimal).count("—"), 2); // the pick-up date and the customer
    EXPECT_EQ(texts(holdA5Picture(d, "modern")).count("—"), 1);
    const Picture formal = holdA5Picture(d, "formal");
    EXPECT_NE(findText(formal, "ນັດຮັບ :"), nullptr);
    EXPECT_EQ(texts(formal).count("—"), 0);
    EXPECT_EQ(texts(holdA5Picture(d, "classic")).count("—"), 0);
}

TEST(HoldA5, ALongShopNameIsCutOnOneLine)
{
    HoldA5Data d = ticket();
    d.shopName = QString("ຮ້ານສ້ອມແປງໂທລະສັບມືຖືແລະຄອມພິວເຕີ ").repeated(6).trimmed();
    for (const QString &style : kStyles) {
        const Picture page = holdA5Picture(d, style);
        const DrawItem *name = findText(page, d.shopName);
        ASSERT_NE(name, nullptr) << style.toStdString();
        EXPECT_EQ(name->text.lineCount(), 1) << style.toStdString();
        EXPECT_TRUE(name->text.elided()) << style.toStdString();
        // The ellipsis is in the laid out line only; the item's own text remains the full name,
        // which is how it was found above.
        EXPECT_TRUE(name->text.lineTexts().value(0).endsWith(QStringLiteral("…")));
    }
}

TEST(HoldA5, PngIsTheFullColourPage)
{
    for (const QString &style : kStyles) {
        QImage page;
        ASSERT_TRUE(page.loadFromData(buildHoldA5Png(ticket(), style), "PNG")) << style.toStdString();
        EXPECT_EQ(page.size(), QSize(1240, 1754));
        // Modern's band is orange, not reduced to black and white.
        if (style == "modern")
            EXPECT_EQ(page.pixel(600, 10), 0xFFF57C00u);
        // If the environment variable names a directory, each page is also saved there, for
        // example as a5-classic.png, to be looked at by eye. The directory must exist, as saving
        // does not create it, and the outcome is not checked.
        if (const QByteArray dir = qgetenv("VEXLO_A5_PNG_DIR"); !dir.isEmpty())
            page.save(QString::fromLocal8Bit(dir) + "/a5-" + style + ".png");
    }
}
