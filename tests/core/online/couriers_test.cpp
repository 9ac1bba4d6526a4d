// The couriers' table, their logos and the couriers a shop offers.

#include "core/online/couriers.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

// Joins each pair as code=label, so one comparison covers codes, labels and their order, and a
// failure prints readable text.
QStringList courierCodes(const std::vector<std::pair<QString, QString>> &list)
{
    QStringList out;
    for (const auto &[code, label] : list)
        out << code + QLatin1Char('=') + label;
    return out;
}

TEST(Couriers, TableAndLogos)
{
    EXPECT_EQ(courierCodes(core::knownCouriers()),
              (QStringList{QStringLiteral("anousith=ອານຸສິດ"), QStringLiteral("hal=ຮຸ່ງອາລຸນ"), QStringLiteral("mixay=ມີໄຊ"),
                           QStringLiteral("other=ອື່ນໆ (ຕັ້ງຊື່ເອງ)")}));
    EXPECT_EQ(core::courierLogoAsset(QStringLiteral("hal")), QStringLiteral("assets/couriers/hal.png"));
    // "other" is in the table but has no picture, so a caller has to handle a listed courier
    // without a logo as well as an unknown code.
    for (const char *code : {"other", "", "dhl"})
        EXPECT_FALSE(core::courierLogoAsset(QString::fromUtf8(code))) << code;
}

TEST(Couriers, WhatAShopOffers)
{
    // An empty object stands for an order that has no courier of its own.
    const Json none = Json::object();
    // The order's own courier is added at the end of the list even when the table does not know
    // its code. Without a name the code serves as the label, as in dhl=dhl.
    const Json own{{"code", "kerry"}, {"name", "Kerry"}};
    // A missing configuration and a list without any text in it both fall back to anousith and
    // hal. In the row with mixay, other, dhl and mixay again, other goes for its blank name, dhl
    // because the table lacks it, and the second mixay as a repeat, so one entry remains.
    const struct { const char *name; std::optional<Json> config; Json courier; QStringList want; } cases[] = {
        {"no configuration", std::nullopt, none, {QStringLiteral("anousith=ອານຸສິດ"), QStringLiteral("hal=ຮຸ່ງອາລຸນ")}},
        {"no configuration, own courier", std::nullopt, own,
         {QStringLiteral("anousith=ອານຸສິດ"), QStringLiteral("hal=ຮຸ່ງອາລຸນ"), QStringLiteral("kerry=Kerry")}},
        {"no text in the list", Json{{"couriers", Json::array({1, 2})}}, none,
         {QStringLiteral("anousith=ອານຸສິດ"), QStringLiteral("hal=ຮຸ່ງອາລຸນ")}},
        {"other without a name, unlisted, twice",
         Json{{"couriers", Json::array({"mixay", "other", "dhl", "mixay"})}, {"otherCourier", "  "}}, none,
         {QStringLiteral("mixay=ມີໄຊ")}},
        {"other named", Json{{"couriers", Json::array({"other"})}, {"otherCourier", " Bus "}}, none,
         {QStringLiteral("other=Bus")}},
        {"unlisted own courier without a name", Json{{"couriers", Json::array({"hal"})}},
         Json{{"code", "dhl"}}, {QStringLiteral("hal=ຮຸ່ງອາລຸນ"), QStringLiteral("dhl=dhl")}},
        {"own courier already offered", Json{{"couriers", Json::array({"hal"})}}, Json{{"code", "hal"}, {"name", "X"}},
         {QStringLiteral("hal=ຮຸ່ງອາລຸນ")}},
    };
    // A row without a configuration is passed as a null pointer, which shopCouriers must accept.
    // When the order's courier is already offered, the listed label stays and the name X is not
    // used.
    for (const auto &c : cases)
        EXPECT_EQ(courierCodes(core::shopCouriers(c.config ? &*c.config : nullptr, c.courier)), c.want) << c.name;
}

} // namespace
