// The parcel label record made from an order and the shop's data.

#include "core/online/shipping_label.h"
#include "core/money/shop_currency.h"
#include "core/render/shipping_label_image.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

TEST(ShippingLabelRecord, ReadsTheOrderAndTheSender)
{
    // The data is untidy on purpose: spaces around the address, a blank district, no shipping
    // part, and a bare 5 among the items.
    const Json order{{"id", "sf-wxyz1234pq"},
                     {"createdMs", 1700000000000},
                     {"total", 150000},
                     {"payment", Json{{"method", "cod"}, {"deposit", 20000}}},
                     {"customer", Json{{"name", "Keo"}, {"phone", "020 5555 1234"}, {"address", " Ban Phonxay "},
                                       {"district", "  "}, {"province", "Vientiane"}, {"note", "call"}}},
                     {"courier", Json{{"name", "Express"}, {"branch", "Dongdok"}}},
                     {"items", Json::array({Json{{"name", "Shirt"}, {"qty", 2}, {"variant", Json{{"label", "M · Red"}}}},
                                            Json{{"name", "Cap"}, {"qty", 1}}, 5})}};
    const core::ShippingLabel l = core::shippingLabelFor(order, Json{{"shopName", "Noy Shop"}, {"shopPhone", " 021 1 "}},
            Json{{"contactPhone", "  "}}, QStringLiteral("https://s.example/s/noy"));
    // The number is the last six characters after the dash, in upper case, as on the orders desk.
    EXPECT_EQ(l.orderNo, QStringLiteral("1234PQ"));
    EXPECT_EQ(l.createdMs, 1700000000000);
    EXPECT_TRUE(l.isCod);
    // The courier collects what is left after the deposit: 150000 - 20000 = 130000.
    EXPECT_EQ(l.codAmount.units(), 130000);
    EXPECT_EQ(l.currency, core::ShopCurrency::kip) << "a shop without a base currency is in kip";
    EXPECT_EQ(l.address, QStringLiteral("Ban Phonxay"));
    // Without a shipping part the fee is taken to be paid at the destination.
    EXPECT_EQ(l.feeMode, QStringLiteral("destination"));
    // The 5 in the list is not an item and is skipped, and an item without a variant gets no
    // brackets.
    EXPECT_EQ(l.itemsText, QString::fromUtf8("Shirt (M · Red) ×2, Cap ×1"));
    EXPECT_EQ(l.trackUrl, QStringLiteral("https://s.example/s/noy/o/sf-wxyz1234pq"));
    EXPECT_EQ(l.senderName, QStringLiteral("Noy Shop"));
    EXPECT_EQ(l.senderPhone, QStringLiteral("021 1")); // the blank contact phone falls back

    const core::ShippingLabel transfer = core::ShippingLabel::fromOrder(
            Json{{"id", "ab"}, {"total", 95000},
                    {"payment", Json{{"method", "qr"}, {"deposit", 20000}}},
                    {"shipping", Json{{"mode", "free"}}}},
            {}, {}, {}, core::ShopCurrency::kip);
    EXPECT_FALSE(transfer.isCod);
    // For a transfer the deposit is not taken off, so the amount stays at the full 95000.
    EXPECT_EQ(transfer.codAmount.units(), 95000);
    // An id shorter than six characters is used whole.
    EXPECT_EQ(transfer.orderNo, QStringLiteral("AB"));
    EXPECT_EQ(transfer.feeMode, QStringLiteral("free"));
    // Without a storefront address there is nothing to build the tracking link on, and the empty
    // link later means no QR code.
    EXPECT_TRUE(transfer.trackUrl.isEmpty());
    // An order that is not an object still gives a label, with no creation time, and must not
    // throw.
    EXPECT_EQ(core::ShippingLabel::fromOrder(Json::array(), {}, {}, {}, core::ShopCurrency::kip)
                      .createdMs,
            0);
}

// The texts of the display list, in painting order, with their pixel sizes.
std::vector<std::pair<QString, double>> labelTexts(const core::Picture &pic)
{
    std::vector<std::pair<QString, double>> out;
    // Painting order is kept, which lets a test find a text by its position as well as by its
    // words.
    for (const core::DrawItem &item : pic.items())
        if (item.kind == core::DrawItem::Kind::Text)
            out.emplace_back(item.text.text(), item.text.style().pixelSize);
    return out;
}

// Compares whole texts and not parts of them, so an expected text must include its trailing
// spaces.
bool labelHasText(const core::Picture &pic, const QString &text)
{
    for (const auto &[t, size] : labelTexts(pic))
        if (t == text)
            return true;
    return false;
}

int labelBars(const core::Picture &pic)
{
    int n = 0;
    // The comparison adds 1 for a bar and 0 for anything else. Bars are drawn for the QR code, so
    // a count of 0 means there is none.
    for (const core::DrawItem &item : pic.items())
        n += item.kind == core::DrawItem::Kind::Bar;
    return n;
}

TEST(ShippingLabelPicture, DrawsPaymentSenderAndQr)
{
    core::ShippingLabel l;
    l.courierName = QStringLiteral("Express");
    l.recipient = QStringLiteral("Keo");
    l.recipientPhone = QStringLiteral("020");
    l.orderNo = QStringLiteral("1234PQ");
    l.senderName = QStringLiteral("Noy");
    // A note of blanks only has to be treated as no note.
    l.note = QStringLiteral("  ");
    l.feeMode = QStringLiteral("destination");
    l.currency = core::ShopCurrency::kip;

    // Transfer: no box without showPaid, the thin box without an amount with it.
    const QString paid = QStringLiteral("ຈ່າຍແລ້ວ (ໂອນ) — ບໍ່ຕ້ອງເກັບເງິນ");
    EXPECT_FALSE(labelHasText(core::shippingLabelPicture(l, 576, false), paid));
    const core::Picture shown = core::shippingLabelPicture(l, 576, true);
    EXPECT_TRUE(labelHasText(shown, paid));
    // With no branch set the dash after the courier's name is still drawn, followed by nothing.
    EXPECT_TRUE(labelHasText(shown, QStringLiteral("Express  —  ")));
    EXPECT_TRUE(labelHasText(shown, QStringLiteral("ອໍເດີ #1234PQ")));
    EXPECT_FALSE(labelHasText(shown, QStringLiteral("ໝາຍເຫດ:   ")));
    EXPECT_FALSE(labelHasText(shown, QStringLiteral("ໂທ "))) << "no sender phone line";
    EXPECT_EQ(labelBars(shown), 0) << "no storefront address, no QR";

    // The same label now becomes cash on delivery. Its box is drawn even with showPaid false,
    // since that flag only concerns orders already paid.
    l.isCod = true;
    l.codAmount = base::Money::ofUnits(130000, l.currency);
    const core::Picture cod = core::shippingLabelPicture(l, 576, false);
    EXPECT_TRUE(labelHasText(cod, QStringLiteral("ເກັບເງິນປາຍທາງ (COD)")));
    EXPECT_TRUE(labelHasText(cod, QStringLiteral("130,000 ") + core::ccyWord(l.currency)));
    bool thick = false;
    // The outline 6 wide marks the cash-on-delivery box, as opposed to the thin one for a paid
    // order.
    for (const core::DrawItem &item : cod.items())
        thick = thick || (item.kind == core::DrawItem::Kind::Rect && item.stroke == 6);
    EXPECT_TRUE(thick);

    // The scale: at 576 courier 30 and recipient 38, at 384 two thirds.
    for (const double width : {576.0, 384.0}) {
        const auto texts = labelTexts(core::shippingLabelPicture(l, width));
        // All sizes follow from the width of 576, so at 384 the courier's 30 becomes 20 and the
        // recipient's 38 about 25.3.
        const double k = width / 576.0;
        EXPECT_DOUBLE_EQ(texts[0].second, 30 * k);
        // The recipient is expected as the third text painted, so a new text above it would shift
        // this index.
        EXPECT_EQ(texts[2].first, QStringLiteral("Keo"));
        EXPECT_DOUBLE_EQ(texts[2].second, 38 * k);
    }

    // With a tracking address: beside the sender block at 800, under it at 576.
    l.trackUrl = QStringLiteral("https://s.example/o/sf-1");
    // The paper width alone decides the place of the QR code, as both pictures come from the same
    // label.
    const core::Picture wide = core::shippingLabelPicture(l, 800);
    const core::Picture narrow = core::shippingLabelPicture(l, 576);
    EXPECT_GT(labelBars(wide), 0);
    // The caption that asks to scan belongs to the narrow form only.
    EXPECT_FALSE(labelHasText(wide, QStringLiteral("ສະແກນຕິດຕາມອໍເດີ")));
    EXPECT_TRUE(labelHasText(narrow, QStringLiteral("ສະແກນຕິດຕາມອໍເດີ")));
    const QImage png = QImage::fromData(core::buildShippingLabelPng(l, 576));
    EXPECT_EQ(png.width(), 576);
    // The PNG is as high as the picture with any fraction of a pixel cut off, so layout and output
    // must agree on the height.
    EXPECT_EQ(png.height(), int(narrow.size().height()));
}

} // namespace
