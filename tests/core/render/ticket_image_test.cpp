/*
 * Tests the images of entry tickets, parking tickets and rent receipts, along with the text
 * helpers behind them. Fixtures give a ticket or payment, a builder turns it into a Picture, and
 * the checks read its texts, positions and QR bars. The QR code is decoded from the picture too,
 * so the printed code and the scanned one are held to the same ticket.
 */
#include "core/render/ticket_image.h"

#include "core/common/image_png.h"
#include "core/render/label_helpers.h"
#include "core/render/trace_helpers.h"
#include "core/rent/rent_periods.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace core;
using rendertest::findText;
using rendertest::rightOf;
using rendertest::texts;

namespace {

const QString kKip = QStringLiteral("ກີບ");

// The text has no zone offset, so it is read as local time. The printed times therefore match in
// whatever time zone the tests run.
qint64 at(const char *local)
{
    return QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate).toMSecsSinceEpoch();
}

Ticket entryTicket()
{
    Ticket t;
    t.code = "123456789D";
    t.typeName = "ຜູ້ໃຫຍ່";
    t.price = 20000;
    t.issuedMs = at("2025-03-07T09:05:00");
    return t;
}

// An entry ticket turned into a parking ticket: the rate replaces the fixed price. The hourly
// price is 0 and the first hour costs 20000, so the rate row has to fall back to the first hour.
Ticket parkingTicket()
{
    Ticket t = entryTicket();
    t.kind = TicketKind::Parking;
    t.typeName = "ລົດໃຫຍ່";
    t.price = 0;
    TimeRate rate;
    rate.perHour = 0;
    rate.firstHour = 20000;
    t.rate = rate;
    t.plate = "ກຂ 1234";
    return t;
}

// Returns the first filled rectangle, or null if there is none, so callers that can't be sure of
// one check before using it.
const DrawItem *banner(const Picture &p)
{
    for (const DrawItem &i : p.items())
        if (i.kind == DrawItem::Kind::Rect)
            return &i;
    return nullptr;
}

} // namespace

TEST(TicketImage, PaperSizesAndTheQr)
{
    struct Case
    {
        bool wide;
        double width, bannerSize, qrSide;
    };
    // The wide banner text is 1.3 times the narrow one: 30 × 1.3 = 39.
    for (const Case c : {Case{true, 576, 39, 414.96}, Case{false, 384, 30, 277.68}}) {
        SCOPED_TRACE(c.width);
        const Picture p = buildTicketPicture(entryTicket(), kKip, "ງານບຸນ", "shopA", "ສວນນ້ຳ", c.wide);
        EXPECT_EQ(p.size().width(), c.width);
        const DrawItem *title = findText(p, "ຜູ້ໃຫຍ່");
        ASSERT_TRUE(title && banner(p));
        EXPECT_DOUBLE_EQ(title->text.style().pixelSize, c.bannerSize);
        EXPECT_EQ(title->text.style().color, 0xFFFFFFFF);
        // The QR's square starts below the banner; the code text 4 below the square.
        const DrawItem *code = findText(p, "1234-5678-9D");
        ASSERT_TRUE(code);
        // On narrow paper the code text starts 6 + 277.68 + 4 = 287.68 below the banner.
        EXPECT_NEAR(code->rect.top() - (banner(p)->rect.bottom() + 6), c.qrSide + 4, 1e-9);
        const QRectF qr = rendertest::barBounds(p);
        // Bars lie on whole dots, so the code can come out a little smaller than its square. That
        // is also why its centre may be off by up to 1.
        EXPECT_LE(qr.width(), c.qrSide);
        EXPECT_NEAR(qr.center().x(), c.width / 2, 1);
        for (const DrawItem &b : rendertest::ofKind(p, DrawItem::Kind::Bar))
            EXPECT_TRUE(rendertest::onWholeDots(b.rect));
        EXPECT_EQ(rendertest::readBack(p, ZXing::BarcodeFormat::QRCode), "VXT:shopA:123456789D");
        EXPECT_EQ(rightOf(p, "ອອກປີ້"), "07/03/2025 09:05");
        EXPECT_EQ(rightOf(p, "ລາຄາ"), "20,000 ກີບ");
        EXPECT_EQ(findText(p, "ລາຄາ")->text.style().weight, 700);
        EXPECT_TRUE(findText(p, "ໃຊ້ເຂົ້າໄດ້ 1 ເທື່ອ"));
        EXPECT_FALSE(texts(p).join("|").contains("ທະບຽນ"));
    }
    // Kept in grey: the PNG is the picture as rendered.
    const std::optional<QImage> png = decodeUiImage(buildTicketPng(entryTicket(), kKip, "", "s", "ຮ້ານ", false));
    ASSERT_TRUE(png);
    bool grey = false;
    // Looks for one clearly grey pixel, neither near black nor near white, and both loops end once
    // it is found.
    for (int y = 0; y < png->height() && !grey; ++y)
        for (int x = 0; x < png->width() && !grey; ++x)
            grey = qGray(png->pixel(x, y)) > 40 && qGray(png->pixel(x, y)) < 215;
    EXPECT_TRUE(grey);
}

TEST(TicketImage, ParkingLinesAndLongTexts)
{
    Ticket t = parkingTicket();
    const Picture p = buildTicketPicture(t, kKip, "", "shopA", "ຮ້ານ", false);
    EXPECT_TRUE(findText(p, "ທະບຽນ ກຂ 1234"));
    EXPECT_EQ(rightOf(p, "ເວລາເຂົ້າ"), "07/03/2025 09:05");
    EXPECT_EQ(rightOf(p, "ອັດຕາ"), "20,000 ກີບ/ຊມ"); // perHour 0: the first hour's price
    EXPECT_TRUE(findText(p, t.rate->describe(kKip)));
    EXPECT_TRUE(findText(p, "ຮັກສາປີ້ໄວ້ ສະແກນຕອນອອກ"));
    // No event line: the banner follows the shop name after the gap of 4 alone.
    EXPECT_DOUBLE_EQ(banner(p)->rect.top(), findText(p, "ຮ້ານ")->rect.bottom() + 2 + 4);

    // With no spaces to break at, the plate must shrink to stay on one line, but not below 6. The
    // shop name is treated differently: it wraps to two lines and ends in an ellipsis.
    t.plate = QString("ກຂຄງຈສຊຍດຕຖທນບປຜຝພຟມຢຣລວຫອຮ").repeated(3);
    const QString longShop = "ສວນສະໜຸກ ແລະ ສະລອຍນ້ຳ ນະຄອນຫຼວງວຽງຈັນ ສາຂາໃໝ່ ຂອງບໍລິສັດ ທ່ອງທ່ຽວ ແລະ ບັນເທີງ ຈຳກັດ ຜູ້ດຽວ";
    const Picture q = buildTicketPicture(t, kKip, "", "shopA", longShop, false);
    const DrawItem *plate = findText(q, "ທະບຽນ " + t.plate);
    ASSERT_TRUE(plate);
    EXPECT_LT(plate->text.style().pixelSize, 28);
    EXPECT_GE(plate->text.style().pixelSize, 6);
    EXPECT_EQ(plate->text.lineCount(), 1);
    const DrawItem *shop = findText(q, longShop);
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->text.lineCount(), 2);
    EXPECT_TRUE(shop->text.elided());
    EXPECT_TRUE(shop->text.lineTexts().last().endsWith(u'…'));
}

TEST(RentReceiptImage, RowsAndMethods)
{
    Tenant tenant{.stall = "A1", .name = "ນາງ ແກ້ວ", .rate = 300000, .period = RentPeriod::Month};
    RentPayment pay{.id = "rpm7x2k9abc",
                    .periods = {"2025-03", "2025-01", "2025-02"},
                    .amount = 900000,
                    .method = "Transfer",
                    .ms = at("2025-03-07T14:30:00"),
                    .by = "ສົມ"};
    const Picture p = buildRentReceiptPicture(kKip, pay, "ຕະຫຼາດເຊົ້າ", tenant);
    EXPECT_EQ(p.size().width(), 384);
    EXPECT_EQ(findText(p, "A1")->text.style().pixelSize, 34);
    // The receipt number is R and the last six characters of the id in capitals.
    EXPECT_EQ(rightOf(p, "ເລກທີ"), "R2K9ABC");
    EXPECT_EQ(rightOf(p, "ວັນທີ"), "07/03/2025 14:30");
    EXPECT_EQ(rightOf(p, "ງວດ"), "ມັງກອນ 2025 – ມີນາ 2025 (3 ເດືອນ)");
    EXPECT_EQ(rightOf(p, "ອັດຕາ"), "300,000/ເດືອນ");
    EXPECT_EQ(rightOf(p, "ລວມຮັບ"), "900,000 ກີບ");
    EXPECT_EQ(rightOf(p, "ຊຳລະ"), "ໂອນ / QR");
    EXPECT_EQ(rightOf(p, "ຜູ້ຮັບເງິນ"), "ສົມ");

    // An empty method and "QR" print the same text as "Cash". Of the methods tried here,
    // "Transfer" alone gives the other one.
    for (const QString method : {"Cash", "", "QR"}) {
        pay.method = method;
        pay.by.clear();
        tenant.name.clear();
        const Picture q = buildRentReceiptPicture(kKip, pay, "ຕະຫຼາດເຊົ້າ", tenant, true);
        EXPECT_EQ(q.size().width(), 576);
        EXPECT_DOUBLE_EQ(findText(q, "ລວມຮັບ")->text.style().pixelSize, 26 * 1.3);
        EXPECT_EQ(rightOf(q, "ຊຳລະ"), "ເງິນສົດ") << method.toStdString();
        EXPECT_FALSE(findText(q, "ຜູ້ຮັບເງິນ"));
        // The tenant's name is one text, and the receiver's label and value are two more, hence
        // three fewer.
        EXPECT_EQ(texts(q).size(), texts(p).size() - 3); // no name, no receiver row of two
    }
}

TEST(TicketAndRentTexts, CodesNumbersAndPeriods)
{
    EXPECT_EQ(ticketQr("shopA", "123456789D"), "VXT:shopA:123456789D");
    // Ten characters are grouped as 4-4-2. Codes of nine or eleven are returned unchanged.
    EXPECT_EQ(prettyTicketCode("123456789D"), "1234-5678-9D");
    EXPECT_EQ(prettyTicketCode("123456789"), "123456789");
    EXPECT_EQ(prettyTicketCode("123456789DE"), "123456789DE");
    EXPECT_EQ(RentPayment{.id = "rpm7x2k9abc"}.receiptNo(), "R2K9ABC");
    // An id shorter than six characters is used whole.
    EXPECT_EQ(RentPayment{.id = "ab1"}.receiptNo(), "RAB1");

    const Tenant monthly{.period = RentPeriod::Month};
    const Tenant daily{.period = RentPeriod::Day};
    struct Case
    {
        // A reference, so the tenants must outlive the table. Both are locals declared above it.
        const Tenant &tenant;
        QStringList keys;
        const char *expected;
    };
    // Keys are sorted and the count is added in brackets. A single month has no count, but a
    // single day does. A key that isn't a date is returned as it stands.
    const Case cases[] = {
            {monthly, {}, ""},
            {monthly, {"2025-03"}, "ມີນາ 2025"},
            {daily, {"2025-03-07"}, "07/03 (1 ມື້)"},
            {monthly, {"2025-03", "2025-01", "2025-02"}, "ມັງກອນ 2025 – ມີນາ 2025 (3 ເດືອນ)"},
            {daily, {"2025-03-09", "2025-03-07"}, "07/03 – 09/03 (2 ມື້)"},
            {daily, {"2025-13-01"}, "01/01 (1 ມື້)"}, // month 13 carries into the next year
            {monthly, {"odd"}, "odd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(periodsSummary(c.tenant, c.keys), QString::fromUtf8(c.expected)) << c.expected;
}
