// The stand-in's assisted orders through the storefront client: the catalogue of the shop's
// products and storefront settings, an order priced by the server, and a request sent again
// after its reply was lost making no second order.

#include "core/online/assist_order.h"
#include "data/storefront/storefront_api.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace {

using base::Json;

// Wraps a document the way the server's docs collection keeps it. The uid joins shop, collection
// and id with slashes, and the payload is JSON text rather than a nested object.
Json assistDoc(const testsupport::ServerAccount &owner, const char *col, const char *id, const Json &payload)
{
    return Json{{"doc_uid", (owner.shopId + QLatin1Char('/') + QLatin1String(col) + QLatin1Char('/') + QLatin1String(id)).toStdString()},
                {"shop", owner.shopId.toStdString()}, {"col", col}, {"doc_id", id}, {"payload", payload.dump()}};
}

// Reads a single page of up to 200 records and counts the online orders on it, which is plenty for
// the handful of documents this test creates.
int storedOnlineOrders(testsupport::ServerProcess &server, const QString &token)
{
    const Json page = *server.get(QStringLiteral("/api/collections/docs/records?perPage=200"), token).json();
    int n = 0;
    // The comparison adds 1 or 0, and a record without a col counts as an empty name.
    for (const Json &r : page["items"])
        n += r.value("col", "") == "online_orders";
    return n;
}

TEST(StorefrontAssistServer, CatalogueAndOneOrderPerRequest)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    server.createRecord(QStringLiteral("docs"), assistDoc(owner, "products", "cup",
            Json{{"name", "Cup"}, {"priceM", 50000}, {"trackStock", true}, {"stock", 2}}), owner.token);
    // The two variants cover opposite cases: the first has its own price but no stock, the second
    // has stock and a price of 0, which means the product's price applies.
    server.createRecord(QStringLiteral("docs"), assistDoc(owner, "products", "shirt",
            Json{{"name", "Shirt"}, {"priceM", 100000},
                 {"variants", Json::array({Json{{"size", "M"}, {"color", "Red"}, {"stock", 0}, {"price", 90000}},
                                           Json{{"size", "L"}, {"color", ""}, {"stock", 3}, {"price", 0}}})}}), owner.token);
    // These settings decide the total checked later. Ten percent of 200000 would be 20000, but the
    // coupon is capped at 5000, and goods of 200000 stay below the 300000 needed for free
    // shipping.
    server.createRecord(QStringLiteral("docs"), assistDoc(owner, "config", "storefront",
            Json{{"shippingMode", "flat"}, {"flatFee", 20000}, {"freeShipOver", 300000},
                 {"coupons", Json::array({Json{{"code", "TEN"}, {"type", "percent"}, {"value", 10}, {"maxDiscount", 5000}}})}}),
            owner.token);
    QNetworkAccessManager nam;
    data::StorefrontApi api(server.baseUrl(), [t = owner.token] { return std::optional<QString>(t); }, nam);

    const Json catalog = testsupport::run(api.assistCatalog());
    ASSERT_EQ(catalog["items"].size(), 2u);
    Json cup, shirt;
    // Picks the items by id, so the test does not depend on the order of the catalogue. Anything
    // other than the cup lands in shirt, which works because exactly two items were asserted.
    for (const Json &i : catalog["items"])
        (i["id"] == "cup" ? cup : shirt) = i;
    EXPECT_EQ(cup["left"], 2);
    EXPECT_EQ(cup["inStock"], true);
    EXPECT_EQ(shirt["variants"][0]["label"], "M · Red");
    EXPECT_EQ(shirt["variants"][0]["inStock"], false);
    EXPECT_EQ(shirt["variants"][1]["price"], 100000.0) << "a variant without its own price sells at the product's";
    EXPECT_EQ(catalog["couriers"].size(), 2u) << "anousith and hal without a list";
    EXPECT_EQ(catalog["shipping"]["fee"], 20000.0);

    std::vector<core::AssistLine> lines;
    // Index -1 stands for a product without variants, and 1 picks the shirt's second variant. Two
    // cups at 50000 and one shirt at 100000 make 200000.
    core::assistChangeQty(lines, cup, -1, 2);
    core::assistChangeQty(lines, shirt, 1, 1);
    const core::AssistCustomer customer{QStringLiteral("Kham"), QStringLiteral("020 5555 1234"), QStringLiteral("ວຽງຈັນ"),
                                        QStringLiteral("ວັງວຽງ"), QString(), QStringLiteral("ວັງວຽງ"), QString(), QStringLiteral("hal")};
    core::AssistPayment payment;
    payment.method = QStringLiteral("qr");
    payment.shipFee = 20000;
    payment.coupon = QStringLiteral("TEN");
    payment.couponOff = 5000;
    // The request id travels in the body, and it is what lets the server recognise the same
    // request when it comes again.
    const Json body = core::assistBody(lines, customer, payment, QStringLiteral("req-1"));

    // The first reply is lost after the order was made; the same request again gives it back.
    server.addFault({.method = "POST", .path = QStringLiteral("/api/storefront/orders-assist"), .drop = true});
    EXPECT_THROW(testsupport::run(api.createAssist(body)), data::StorefrontError);
    // The fault has to go before the retry, or that reply would be dropped as well.
    server.clearFaults();
    const Json reply = testsupport::run(api.createAssist(body));
    const Json again = testsupport::run(api.createAssist(body));
    EXPECT_EQ(reply["order"]["id"], again["order"]["id"]);
    // The body was sent three times, including the send whose reply was lost, yet one order is
    // stored.
    EXPECT_EQ(storedOnlineOrders(server, owner.token), 1);
    const Json order = reply["order"];
    EXPECT_EQ(order["status"], "new");
    EXPECT_EQ(order["assisted"], true);
    EXPECT_EQ(order["payment"]["unpaid"], true) << "a transfer without a slip";
    // Goods less coupon plus shipping: 200000 - 5000 + 20000 = 215000.
    EXPECT_EQ(order["total"], 200000.0 - 5000 + 20000);
    EXPECT_EQ(order["courier"]["name"], "ຮຸ່ງອາລຸນ");
    EXPECT_TRUE(QString::fromStdString(reply["url"]).endsWith(QStringLiteral("/o/") + QString::fromStdString(order["id"])));

    // The same lines, customer and payment under a new request id make a second order, so repeats
    // are recognised by the id and not by the content.
    const Json other = testsupport::run(api.createAssist(core::assistBody(lines, customer, payment, QStringLiteral("req-2"))));
    EXPECT_NE(other["order"]["id"], order["id"]);
    EXPECT_EQ(storedOnlineOrders(server, owner.token), 2);
}

} // namespace
