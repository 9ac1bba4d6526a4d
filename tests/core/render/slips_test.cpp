/*
 * Tests the kitchen slip, the shift report and the QR slip by building each as a Picture and
 * reading its draw items: which texts are there, what stands to the right of a label and where
 * items lie. The PNG builders get the same arguments as the picture builders, and the two results
 * are compared for size and for pure black and white. Fixtures supply a fixed order and shift,
 * which the case tables change on a fresh copy before building. The QR slip is also decoded and
 * its black dots counted, since draw items alone can't prove that a code scans.
 */
#include "core/render/kitchen_slip.h"
#include "core/render/qr_slip.h"
#include "core/render/receipt_kit.h"
#include "core/render/shift_report.h"

#include "base/clock.h"
#include "core/common/qr_image.h"
#include "core/sale/cart_item.h"

#include "core/render/label_helpers.h"
#include "core/render/trace_helpers.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace core;
using rendertest::findText;
using rendertest::rightOf;
using rendertest::texts;
using testmoney::kip;
using testmoney::money;

namespace {




// Adds the comparison's bool, so a matching item counts 1 and any other 0. A dashed rule is drawn
// as one Line item per dash, so the result counts dashes, not rules.
int lineCount(const Picture &p)
{
    int n = 0;
    for (const DrawItem &i : p.items())
        n += i.kind == DrawItem::Kind::Line;
    return n;
}

// Compares a PNG with the picture built from the same arguments. A picture's height can be
// fractional while an image has whole rows, so the height is rounded up: 100.2 would need 101
// rows. The ASSERT leaves this helper alone, and the calling test goes on.
void expectBlackWhiteOfHeight(const QByteArray &png, const Picture &p)
{
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.width(), int(p.size().width()));
    EXPECT_EQ(image.height(), int(std::ceil(p.size().height())));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb c = image.pixel(x, y); c != 0xFFFFFFFF && c != 0xFF000000) {
                // Stops at the first grey pixel, because an image with smoothed text would
                // otherwise report thousands of failures.
                ADD_FAILURE() << "grey pixel at " << x << "," << y;
                return;
            }
}

// An order with one line that has a size and a note and one that has neither of interest. The
// queue number, table and payment status are left at their defaults for the tests to set.
Order kitchenOrder()
{
    Order o;
    o.id = "INV-9";
    o.orderType = "Take-away";
    o.date = DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 1), QTime(18, 7)));
    // The last argument is the line's total, not the unit price: 2 × 30000 = 60000.
    CartItem a(Product("a", "ເຝີ", testmoney::kip(30000), "Food", ""), "L", "", {}, 2,
            base::Money::fromDouble(60000, QStringLiteral("LAK")));
    a.note = "ບໍ່ໃສ່ຜັກ";
    o.items = {a,
            CartItem(Product("b", "ນ້ຳ", testmoney::kip(5000), "Drink", ""), "Normal", "", {}, 1,
                    base::Money::fromDouble(5000, QStringLiteral("LAK")))};
    return o;
}

} // namespace

TEST(KitchenSlip, HeaderVariants)
{
    // The plain zone lends its name to numbered tables, which is why "Table 5" is expected as "ໂຕະ
    // 5" below.
    const QList<TableZone> zones = zonesFromJson(R"([{"name":"ໂຕະ","plain":true}])", "", "");
    struct Case
    {
        const char *name;
        QString station;
        qint64 queue;
        std::optional<QString> table;
        QString status;
        QString title;
        QString tableText; // empty: the order type in small grey
        QString state;
    };
    // A missing table and an empty table name must both fall back to the order type. The status
    // "completed" stands for those that print no payment line.
    const Case cases[] = {
            {"station, queue, table", "ບາ", 12, QString("Table 5"), "cod", "ໃບຄົວ · ບາ", "ໂຕະ 5",
                    "ຈ່າຍປາຍທາງ (COD)"},
            {"main kitchen, no queue", "", 0, std::nullopt, "pending_verify", "ໃບຄົວ / ອໍເດີ", "",
                    "⏳ ໂອນແລ້ວ — ລໍກວດສະລິບ"},
            {"empty table", "", 0, QString(""), "paid", "ໃບຄົວ / ອໍເດີ", "", "ຈ່າຍແລ້ວ (ໂອນ)"},
            {"other status", "", 0, std::nullopt, "completed", "ໃບຄົວ / ອໍເດີ", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new order for each case, so that a queue number or table can't carry over from the
        // case before.
        Order o = kitchenOrder();
        o.queueNumber = c.queue;
        o.tableName = c.table;
        o.paymentStatus = c.status;
        const Picture p = buildKitchenPicture(o, c.station, true, zones);
        const QStringList t = texts(p);
        EXPECT_EQ(t.first(), c.title);
        // The text searched for is fixed, so this check works only while 12 is the one non-zero
        // queue number in the table.
        EXPECT_EQ(t.contains("ຄິວ #12"), c.queue > 0);
        EXPECT_TRUE(t.contains("01/03 18:07"));
        if (c.tableText.isEmpty()) {
            const DrawItem *type = findText(p, "Take-away");
            // Stops before the pointer is used when the text is absent, since findText's result is
            // dereferenced right after.
            ASSERT_TRUE(type);
            EXPECT_EQ(type->color, kSlipGrey);
            EXPECT_EQ(type->text.style().pixelSize, 20);
        } else {
            EXPECT_TRUE(t.contains(c.tableText));
            EXPECT_FALSE(t.contains("Take-away"));
        }
        // Looks for all three payment texts in each case, so a slip that prints a second, wrong
        // one fails too. With an empty state none of them may appear.
        for (const QString &s : {"ຈ່າຍປາຍທາງ (COD)", "⏳ ໂອນແລ້ວ — ລໍກວດສະລິບ", "ຈ່າຍແລ້ວ (ໂອນ)"})
            EXPECT_EQ(t.contains(s), s == c.state);
    }
    // No queue: the time follows the title's space directly (title, gap, space gap, gap).
    Order o = kitchenOrder();
    const Picture p = buildKitchenPicture(o, "", true, zones);
    // 34 * 1.18 is the title's line height, 40.12. With the top margin of 16 and three gaps of 7,
    // the time starts at 77.12.
    EXPECT_DOUBLE_EQ(findText(p, "01/03 18:07")->rect.top(), 16 + 34 * 1.18 + 7 + 7 + 7);
}

TEST(KitchenSlip, LinesAndRules)
{
    Order o = kitchenOrder();
    // Long enough to wrap on both paper widths, which the line count check below depends on.
    o.items[1].product.name = "ເຂົ້າຜັດກຸ້ງ ໃສ່ໄຂ່ ແລະ ຜັກ ພິເສດ ຈານໃຫຍ່ ສຳລັບ ສີ່ຄົນ";
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        const Picture p = buildKitchenPicture(o, "", wide, {});
        EXPECT_EQ(p.size().width(), wide ? 576 : 384);
        // The paper less its two side margins: 576 - 2 × 20 = 536 and 384 - 2 × 14 = 356. The name
        // may take 0.78 of that, 418.08 or 277.68, and the rest of the row is left for the
        // quantity.
        const double content = wide ? 536 : 356;
        EXPECT_EQ(rightOf(p, "ເຝີ"), "x2");
        // Size and note share one text, indented by three spaces. findText needs the indent as
        // well.
        EXPECT_TRUE(findText(p, "   L · ໝາຍເຫດ: ບໍ່ໃສ່ຜັກ"));
        const DrawItem *longName = findText(p, o.items[1].product.name);
        ASSERT_TRUE(longName);
        EXPECT_GT(longName->text.lineCount(), 1);
        EXPECT_DOUBLE_EQ(longName->text.style().maxWidth, 0.78 * content);
        EXPECT_EQ(rightOf(p, o.items[1].product.name), "x1"); // on the name's first line
        EXPECT_EQ(longName->text.style().pixelSize, wide ? 30 : 24);
        // Built a second time through the PNG path with the same arguments, so the picture's size
        // is a valid yardstick for the image.
        expectBlackWhiteOfHeight(buildKitchenPng(o, "", wide, {}), p);
    }
    o.items.clear();
    const Picture empty = buildKitchenPicture(o, "", false, {});
    // The dashes start 12 apart, so there are (362 - 14) / 12 + 1 = 30 of them. Without items just
    // two rules remain, which gives 60 lines. A change of margin or dash step changes this number.
    const int dashesPerRule = 30; // 14, 26, … 362 on 58 mm
    EXPECT_EQ(lineCount(empty), 2 * dashesPerRule);
    for (const DrawItem &i : empty.items())
        if (i.kind == DrawItem::Kind::Line)
            EXPECT_EQ(i.color, kSlipGrey);
}

namespace {

// A closed shift whose amounts agree with each other: 100,000 at the start plus 900,000 in cash
// sales is the expected 1,000,000, and the counted 995,000 is 5,000 short. The report cases rely
// on these figures, so change them together.
Shift closedShift()
{
    Shift s;
    s.openTime = DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 1), QTime(7, 0)));
    s.closeTime = DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 1), QTime(22, 30)));
    s.openedBy = "ແສງ";
    s.closedBy = "ພອນ";
    s.startCash = kip(100000);
    s.cashSales = kip(900000);
    s.expectedCash = kip(1000000);
    s.endCash = kip(995000);
    s.cashDifference = kip(-5000);
    s.totalSales = kip(1500000);
    // Doesn't feed the cash paid out row, which still reads "-0" in the first case below.
    s.totalExpenses = kip(20000);
    return s;
}

} // namespace

TEST(ShiftReport, Rows)
{
    // The report's print time comes from this clock and is expected as "02/03/25  08:15", a day
    // after the shift closed.
    base::ManualClock clock(QDateTime(QDate(2025, 3, 2), QTime(8, 15)).toMSecsSinceEpoch());
    struct Case
    {
        const char *name;
        // Applied to a fresh closedShift() before the report is built. The texts in present and
        // absent must match a whole drawn text, and rows pairs a label with the text to its right.
        std::function<void(Shift &)> change;
        QStringList present;
        QStringList absent;
        QList<std::pair<QString, QString>> rows;
    };
    const Case cases[] = {
            {"closed, short", [](Shift &) {},
                    {"ເປີດກະ: 01/03/25  07:00", "   ໂດຍ: ແສງ", "ປິດກະ: 01/03/25  22:30", "   ໂດຍ: ພອນ",
                            "ຂາດ -5,000", "ພິມ: 02/03/25  08:15"},
                    {"+ ມັດຈຳໃບຮັບງານ:", "ເງິນຕ່າງປະເທດໃນລິ້ນຊັກ:"},
                    {{"− ຈ່າຍເງິນສົດ:", "-0"}, {"ຄວນມີໃນລິ້ນຊັກ:", "1,000,000"}}},
            {"open, no names",
                    [](Shift &s) {
                        s.closeTime.reset();
                        s.openedBy.clear();
                        s.closedBy.clear();
                        s.cashDifference = kip(2000);
                        // A deposit below zero still gets its row, with its own minus sign after
                        // the label's plus. The first case, which sets no deposit, must not show
                        // the row.
                        s.depositCash = kip(-1000);
                    },
                    {"ເປີດກະ: 01/03/25  07:00", "ເກີນ +2,000"}, {"   ໂດຍ: ແສງ", "ປິດກະ: 01/03/25  22:30"},
                    {{"+ ມັດຈຳໃບຮັບງານ:", "-1,000"}}},
            {"exact", [](Shift &s) { s.cashDifference = kip(0); }, {"ພໍດີ"}, {}, {}},
            {"foreign cash",
                    [](Shift &s) {
                        // Currencies that were counted get a block of their own, while uncounted
                        // ones are listed by amount. Baht: 100 at the start plus 1500 taken makes
                        // 1,600 expected, and 1400 counted is 200 short. Yuan: 0 expected and 30
                        // counted is 30 over. Dollars weren't counted, so they appear in the list
                        // as $12.50.
                        s.foreignCash.insert("USD", money(12.5, "USD"));
                        s.foreignCash.insert("THB", money(1500, "THB"));
                        s.foreignCash.insert("CNY", money(0, "CNY"));
                        s.countedForeign.insert("THB", money(1400, "THB"));
                        s.startForeign.insert("THB", money(100, "THB"));
                        s.countedForeign.insert("CNY", money(30, "CNY"));
                    },
                    {"ເງິນບາດໃນລິ້ນຊັກ:", "ບາດ ຂາດ -200", "ເງິນCNYໃນລິ້ນຊັກ:", "CNY ເກີນ +30",
                            "ເງິນຕ່າງປະເທດໃນລິ້ນຊັກ:", "   $12.50  USD"},
                    {"   1500  THB"},
                    {{"ເງິນທອນເລີ່ມກະ:", "100 ບາດ"}, {"ຕ້ອງມີ:", "1,600 ບາດ"}}},
            {"uncounted baht and counted dollars",
                    [](Shift &s) {
                        // The reverse of the case above: baht moves to the list and dollars get
                        // the block. No foreign cash was there at the start, so the start row is
                        // left out and the 10 dollars taken are all that is expected.
                        s.foreignCash.insert("THB", money(1500, "THB"));
                        s.foreignCash.insert("USD", money(10, "USD"));
                        s.countedForeign.insert("USD", money(12.5, "USD"));
                    },
                    {"ເງິນUSDໃນລິ້ນຊັກ:", "   1500  THB"}, {"ເງິນທອນເລີ່ມກະ:"},
                    {{"ນັບໄດ້ຈິງ:", "995,000"}, {"ຕ້ອງມີ:", "10 USD"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shift s = closedShift();
        c.change(s);
        const Picture p = buildShiftReportPicture(std::nullopt, s, "ຮ້ານ", true, clock);
        const QStringList t = texts(p);
        for (const QString &x : c.present)
            EXPECT_TRUE(t.contains(x)) << x.toStdString();
        for (const QString &x : c.absent)
            EXPECT_FALSE(t.contains(x)) << x.toStdString();
        for (const auto &[label, value] : c.rows)
            EXPECT_EQ(rightOf(p, label), value) << label.toStdString();
    }
}

TEST(ShiftReport, CountedForeignRoundsAndLayout)
{
    base::ManualClock clock;
    Shift s = closedShift();
    s.countedForeign.insert("USD", money(12.5, "USD"));
    const Picture p = buildShiftReportPicture(std::nullopt, s, "ຮ້ານ", false, clock);
    // Counted dollars, never taken: no start row, expected 0, the count whole (halves away).
    QStringList counted;
    // Collects in drawing order, so the expected amount comes before the counted one. The space
    // before USD keeps the currency's difference line out of the list.
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Text && i.text.text().endsWith(" USD"))
            counted << i.text.text();
    EXPECT_EQ(counted, QStringList({"0 USD", "13 USD"}));
    EXPECT_TRUE(findText(p, "USD ເກີນ +13"));
    // No logo: the shop name stands at the top margin.
    EXPECT_EQ(texts(p).first(), "ຮ້ານ");
    EXPECT_DOUBLE_EQ(findText(p, "ຮ້ານ")->rect.top(), 12);
    EXPECT_EQ(findText(p, "ຂາດ -5,000")->text.style().pixelSize, 23);
    // The expected cash is set bolder than an ordinary amount such as the start cash, 700 against
    // 600.
    const DrawItem *expected = findText(p, "1,000,000");
    EXPECT_EQ(expected->text.style().weight, 700);
    EXPECT_EQ(findText(p, "100,000")->text.style().weight, 600);
    expectBlackWhiteOfHeight(buildShiftReportPng(std::nullopt, s, "ຮ້ານ", false, clock), p);

    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::black);
    const Picture withLogo = buildShiftReportPicture(logo, s, "ຮ້ານ", true, clock);
    const DrawItem &img = withLogo.items().first();
    ASSERT_EQ(img.kind, DrawItem::Kind::Image);
    // The 200 × 100 logo is enlarged to 260 × 130 with its proportions kept, and centred: (576 -
    // 260) / 2 = 158.
    EXPECT_EQ(img.rect, QRectF(158, 18, 260, 130));
}

namespace {

// Black pixels of `image` in the pixels `r` touches.
int qrSlipInk(const QImage &image, const QRectF &r)
{
    // Rounds outwards to whole pixels and then clips to the image, so callers may pass a rectangle
    // that runs past the slip's end, as the check of the hint does.
    const QRect box = r.toAlignedRect().intersected(image.rect());
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.pixel(x, y) == 0xFF000000;
    return n;
}

} // namespace

// What a guest holding the slip sees: the caption above the code, the hint below it, the code
// scanning with nothing drawn into its square (its white border included), and nothing cut off
// at the slip's edges, on a slip as tall as its caption needs.
TEST(QrSlip, TheCodeScansAndTheTextsStandApart)
{
    const QString payload = QStringLiteral("https://shop.example/m/s1?table=t5&k=8f3a2c");
    const std::optional<QImage> qr = crispQr(payload, 300);
    ASSERT_TRUE(qr);
    // Ink of the bare code, the reference for the slip. An equal count later means the code was
    // neither scaled nor overprinted.
    const int codeInk = qrSlipInk(*qr, qr->rect());
    struct Case
    {
        const char *name;
        QString caption;
        int height; // of the slip, in dots
    };
    // The longer caption must make the slip 442 - 373 = 69 dots taller instead of being cut or
    // pushed into the code.
    const Case cases[] = {
            {"short caption", QStringLiteral("ໂຕະ 5"), 373},
            {"caption of three lines",
                    QStringLiteral("ຫ້ອງ VIP ຊັ້ນສອງ ຝັ່ງແມ່ນ້ຳຂອງ ສຳລັບ ງານລ້ຽງ ແລະ ງານວັນເກີດ ຂອງລູກຄ້າ"), 442},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = buildQrSlipPicture(*qr, c.caption);
        QImage slip;
        ASSERT_TRUE(slip.loadFromData(buildQrSlipPng(*qr, c.caption), "PNG"));
        EXPECT_EQ(slip.width(), 384);
        EXPECT_EQ(slip.height(), c.height);
        EXPECT_EQ(rendertest::readBack(slip, ZXing::BarcodeFormat::QRCode), payload.toStdString());

        QRectF code;
        for (const DrawItem &i : p.items())
            if (i.kind == DrawItem::Kind::Image)
                code = i.rect;
        // Spans the full width of the slip, not just the code, so that text beside the code is
        // noticed as well.
        const QRectF rows(0, code.top(), slip.width(), code.height());
        EXPECT_EQ(qrSlipInk(slip, rows), codeInk); // the code alone across its rows
        EXPECT_GT(qrSlipInk(slip, QRectF(0, 0, slip.width(), code.top())), 0); // the caption
        EXPECT_GT(qrSlipInk(slip, QRectF(0, code.bottom(), slip.width(), slip.height())), 0); // the hint
        // The outermost row or column on each of the four sides must be blank. Ink there would
        // mean that a text reaches the edge and may be cut.
        EXPECT_EQ(qrSlipInk(slip, QRectF(0, 0, slip.width(), 1)), 0);
        EXPECT_EQ(qrSlipInk(slip, QRectF(0, slip.height() - 1, slip.width(), 1)), 0);
        EXPECT_EQ(qrSlipInk(slip, QRectF(0, 0, 1, slip.height())), 0);
        EXPECT_EQ(qrSlipInk(slip, QRectF(slip.width() - 1, 0, 1, slip.height())), 0);
        expectBlackWhiteOfHeight(buildQrSlipPng(*qr, c.caption), p);
    }

    // A code wider than the slip keeps its size, centred: the printer crops both sides alike.
    QImage wide(420, 420, QImage::Format_RGB32);
    wide.fill(Qt::black);
    // Item 0 is the caption and item 1 the code. The code is 36 dots too wide, so it runs from -18
    // to 402, and 384 - 402 = -18.
    const QRectF overflow = buildQrSlipPicture(wide, "x").items()[1].rect;
    EXPECT_EQ(overflow.width(), 420);
    EXPECT_EQ(overflow.left(), 384 - overflow.right());
}
