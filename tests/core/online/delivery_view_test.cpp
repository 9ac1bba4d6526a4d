// What the delivery monitor shows of an order: tabs and the 30-day window, the payment line,
// the address row and its map link, the fee's amount due and the slip.

#include "core/online/delivery_view.h"

#include <QBuffer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using base::Json;

// One day in the milliseconds dateMs uses. The type is 64-bit because the hundred days below make
// 8,640,000,000, more than 32 bits hold.
constexpr qint64 kDeliveryDay = 24LL * 60 * 60 * 1000;

TEST(DeliveryView, StatusTabsAndWindow)
{
    // A fixed present keeps the window independent of the clock, and makes a dateMs of 0 exactly
    // 100 days old.
    const qint64 now = 100 * kDeliveryDay;
    // An order without a status reads as Pending.
    EXPECT_EQ(core::deliveryStatusOf(Json::object()), QStringLiteral("Pending"));
    EXPECT_EQ(core::deliveryStatusLabel(QStringLiteral("Pending")), QStringLiteral("ລໍຖ້າຮັບ"));
    EXPECT_EQ(core::deliveryNextStep(QStringLiteral("Pending"))->label, QStringLiteral("ຮັບອໍເດີ"));
    // An unknown status has no next step, so callers must test the result before using its label.
    EXPECT_FALSE(core::deliveryNextStep(QStringLiteral("Odd")));
    // The first two orders are 100 days old and still listed, since the window does not apply to
    // open orders and an unknown status counts as open. A delivered order drops out at 31 days,
    // giving -1, and is still shown at 29.
    const struct { Json order; int tab; } cases[] = {
        {Json{{"dateMs", 0}}, 0},
        {Json{{"deliveryStatus", "Odd"}, {"dateMs", 0}}, 0},
        {Json{{"deliveryStatus", "Delivered"}, {"dateMs", now - 31 * kDeliveryDay}}, -1},
        {Json{{"deliveryStatus", "Delivered"}, {"dateMs", now - 29 * kDeliveryDay}}, 1},
        {Json{{"deliveryStatus", "Cancelled"}, {"dateMs", now - kDeliveryDay}}, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::deliveryTabOf(c.order, now), c.tab) << c.order.dump();
    // Delivering an order whose transfer awaits checking must not write a paymentStatus; the empty
    // default shows that the key is absent.
    EXPECT_EQ(core::deliveryStepFields(Json{{"paymentStatus", "pending_verify"}}, QStringLiteral("Delivered")).value("paymentStatus", ""),
              "") << "only cash on delivery becomes paid";
}

TEST(DeliveryView, PaymentLineAndFee)
{
    // The payment status is looked at before the method: the first row reads as paid although its
    // method says Pending. Without a status the method decides, and one with no wording of its own
    // is shown as stored. The confirm flag is set for the two states where money has yet to be
    // checked or collected.
    const struct { Json order; const char *text; bool confirm; } cases[] = {
        {Json{{"paymentStatus", "paid"}, {"paymentMethod", "Pending"}}, "✅ ຈ່າຍແລ້ວ (ໂອນ)", false},
        {Json{{"paymentStatus", "pending_verify"}}, "⏳ ໂອນແລ້ວ — ລໍກວດສະລິບ", true},
        {Json{{"paymentStatus", "cod"}}, "💵 ຈ່າຍປາຍທາງ (COD)", true},
        {Json{{"paymentMethod", "Pending"}}, "ຄ້າງຊຳລະ", false},
        {Json{{"paymentMethod", "Transfer"}}, "Transfer", false},
    };
    for (const auto &c : cases) {
        const core::DeliveryPaymentLine line = core::deliveryPaymentLine(c.order);
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.confirm, c.confirm) << c.text;
    }
    const auto kip = [](qint64 n) { return base::Money::ofUnits(n, QStringLiteral("LAK")); };
    // The floor applies after the fee is added: 100 - 150 + 20 is -30, so nothing is due. Stopping
    // the discount at zero first would leave 20.
    EXPECT_EQ(core::deliveryFinalAmount(Json{{"totalAmount", 100}, {"discount", 150}}, kip(20)), kip(0));
    EXPECT_EQ(core::deliveryFinalAmount(Json{{"totalAmount", 100}, {"discount", 10}}, kip(15)), kip(105));
    // Stored fractions each read as the money they show, rounded once.
    EXPECT_EQ(core::deliveryFinalAmount(Json{{"totalAmount", 100.5}, {"discount", 10.4}}, kip(15)), kip(101 - 10 + 15));
}

TEST(DeliveryView, AddressRowAndMapLink)
{
    // Coordinates alone are enough for navigation: the text has a dash for the missing address,
    // but the row gets its pin and can be tapped.
    const core::DeliveryAddressRow coords = core::deliveryAddressRow(Json{{"deliveryLat", 17.9}, {"deliveryLng", 102.6}});
    EXPECT_EQ(coords.text, QStringLiteral("ທີ່ຢູ່: -  📍"));
    EXPECT_EQ(coords.trailing, QStringLiteral("ນຳທາງ"));
    EXPECT_TRUE(coords.tappable());
    const core::DeliveryAddressRow none = core::deliveryAddressRow(Json::object());
    EXPECT_EQ(none.text, QStringLiteral("ທີ່ຢູ່: -"));
    EXPECT_TRUE(none.trailing.isEmpty());
    EXPECT_FALSE(none.tappable());
    // With neither address nor coordinates there is no link at all, which agrees with the row not
    // being tappable.
    EXPECT_TRUE(core::deliveryMapUrl(Json::object()).isEmpty());
    EXPECT_EQ(QUrlQuery(core::deliveryMapUrl(Json{{"deliveryLat", 17.9}, {"deliveryLng", 102.6}})).queryItemValue(QStringLiteral("query")),
              QStringLiteral("17.9,102.6"));
    // An address with link syntax in it stays one query value.
    const QUrl url = core::deliveryMapUrl(Json{{"deliveryAddress", "ບ້ານ A&b=1#x"}});
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), QStringLiteral("ບ້ານ A&b=1#x"));
    // An unescaped & in the address would split off a third item.
    EXPECT_EQ(query.queryItems().size(), 2);
    // An unescaped # would move the end of the address into the fragment, where the map would not
    // see it as part of the query.
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST(DeliveryView, SlipPictures)
{
    // A real picture is encoded in memory, so the accepted cases prove decoding and not just a
    // check of the text.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    // The buffer writes into png through a pointer, so png has to be declared before it and
    // outlive it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString bare = QString::fromLatin1(png.toBase64());
    EXPECT_TRUE(core::deliverySlipImage(bare));
    // The same data is accepted with or without the data URL prefix.
    EXPECT_TRUE(core::deliverySlipImage(QStringLiteral("data:image/png;base64,") + bare));
    // Text that is no picture and an empty text both give an empty result, not an empty image.
    EXPECT_FALSE(core::deliverySlipImage(QStringLiteral("###")));
    EXPECT_FALSE(core::deliverySlipImage(QString()));
}

} // namespace
