// The parcel label record made from an order and the shop's data.

#include "core/online/shipping_label.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

TEST(ShippingLabelRecord, ReadsTheOrderAndTheSender)
{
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
    EXPECT_EQ(l.orderNo, QStringLiteral("1234PQ"));
    EXPECT_EQ(l.createdMs, 1700000000000);
    EXPECT_TRUE(l.isCod);
    EXPECT_EQ(l.codAmount, 130000);
    EXPECT_EQ(l.address, QStringLiteral("Ban Phonxay"));
    EXPECT_EQ(l.feeMode, QStringLiteral("destination"));
    EXPECT_EQ(l.itemsText, QString::fromUtf8("Shirt (M · Red) ×2, Cap ×1"));
    EXPECT_EQ(l.trackUrl, QStringLiteral("https://s.example/s/noy/o/sf-wxyz1234pq"));
    EXPECT_EQ(l.senderName, QStringLiteral("Noy Shop"));
    EXPECT_EQ(l.senderPhone, QStringLiteral("021 1")); // the blank contact phone falls back

    const core::ShippingLabel transfer = core::ShippingLabel::fromOrder(
            Json{{"id", "ab"}, {"total", 95000}, {"payment", Json{{"method", "qr"}, {"deposit", 20000}}},
                 {"shipping", Json{{"mode", "free"}}}},
            {}, {}, {});
    EXPECT_FALSE(transfer.isCod);
    EXPECT_EQ(transfer.codAmount, 95000);
    EXPECT_EQ(transfer.orderNo, QStringLiteral("AB"));
    EXPECT_EQ(transfer.feeMode, QStringLiteral("free"));
    EXPECT_TRUE(transfer.trackUrl.isEmpty());
    EXPECT_EQ(core::ShippingLabel::fromOrder(Json::array(), {}, {}, {}).createdMs, 0);
}

} // namespace
