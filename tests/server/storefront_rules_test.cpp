// The stand-in's storefront orders against what a client may send and what the shop set: an
// assisted order's body read field by field (a wrong shape is a 400, a missing one its
// default, never a crash or a stored order that is not JSON), its amounts bounded, stock,
// coupons (uses and expiry, counted with the order), flash prices, the revision every action
// names, field caps and the per-shop rate of new orders.

#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QNetworkAccessManager>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Each test starts its own server and shop, puts products, coupons or listings in place as docs
// records, then posts orders and checks both the answer and what was stored. putDoc() has to come
// first, because an order is priced from those records. order() builds a valid body for a test to
// alter, assist() posts it as the owner, and storedOrders() reads the results back through the
// record API. The path below serves two ways: a POST makes an order and a GET answers the
// catalogue.
const QString kAssist = QStringLiteral("/api/storefront/orders-assist");

// The server is a plain member, so every test has a fresh process and an empty shop. Exact counts
// such as six stored orders or sixty orders before a refusal depend on that.
class StorefrontRules : public testing::Test
{
protected:
    void SetUp() override { owner = server.createShopOwner(); }

    // Stores one document of the owner's shop under a key of shop, collection and id, for example
    // <shop>/products/cup. The payload goes in as JSON text, not as a nested object.
    void putDoc(const char *col, const std::string &id, const Json &payload)
    {
        server.createRecord(QStringLiteral("docs"),
                Json{{"doc_uid", owner.shopId.toStdString() + "/" + col + "/" + id}, {"shop", owner.shopId.toStdString()},
                     {"col", col}, {"doc_id", id}, {"payload", payload.dump()}},
                owner.token);
    }
    // An assisted order of `qty` cups, with `extra` laid over the body.
    Json order(int qty = 1, const Json &extra = Json::object()) const
    {
        // Valid on its own once the test has stored a product "cup". At a price of 50000, one cup
        // comes to 70000 with the shipping fee.
        Json body{{"items", Json::array({Json{{"productId", "cup"}, {"qty", qty}}})},
                  {"customer", Json{{"name", "Kham"}, {"phone", "020 1"}}},
                  {"courier", Json{{"code", "hal"}, {"branch", "ວັງວຽງ"}}},
                  {"payment", Json{{"method", "cod"}}},
                  {"shipFee", 20000}};
        // Replaces whole top-level keys and does not merge inside them: an extra customer with
        // only an address loses the name and phone. A null removes the key, which is how a test
        // leaves a part out.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.value().is_null())
                body.erase(it.key());
            else
                body[it.key()] = it.value();
        }
        return body;
    }
    base::HttpReply assist(const Json &body) { return server.post(kAssist, body, owner.token); }
    // The payloads of the shop's stored online orders, each read as JSON.
    std::vector<Json> storedOrders()
    {
        // Reads a single page of up to 500 docs, products and settings among them, which is more
        // than the tests that call this store.
        std::vector<Json> out;
        const Json page = *server.get(QStringLiteral("/api/collections/docs/records?perPage=500"), owner.token).json();
        for (const Json &r : page["items"])
            if (r.value("col", "") == "online_orders")
                out.push_back(Json::parse(r["payload"].get<std::string>()));
        return out;
    }

    ServerProcess server;
    ServerAccount owner;
};

TEST_F(StorefrontRules, AnAssistedOrderIsReadFieldByField)
{
    putDoc("products", "cup", Json{{"name", "Cup"}, {"priceM", 50000}, {"trackStock", true}, {"stock", 5}});
    // Without a courier (or a customer, or a payment) the order takes their defaults; the
    // server answers every request and stores orders whose payload is JSON.
    for (int i = 0; i < 6; ++i) {
        // Six orders of one cup all pass although the stock is 5, so the stock check looks at each
        // order by itself and does not add up the new orders before it.
        const base::HttpReply r = assist(order(1, Json{{"courier", nullptr}, {"customer", nullptr}, {"payment", nullptr}}));
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        ASSERT_TRUE(r.json());
        EXPECT_EQ((*r.json())["order"]["courier"]["code"], "");
        EXPECT_EQ((*r.json())["order"]["customer"]["name"], "");
    }
    EXPECT_EQ(storedOrders().size(), 6u);

    // `extra` is laid over a valid body, so each case tests one fault. `what` names the case in a
    // failure, as all of them share the same checks.
    struct Case
    {
        const char *what;
        Json extra;
    };
    // The last case orders 3 and 3 of the same cup. Each line fits the stock of 5 but together
    // they ask for 6, so quantities have to be summed per product before the check.
    const Case refused[] = {
            {"courier of another kind", Json{{"courier", 5}}},
            {"courier code of another kind", Json{{"courier", Json{{"code", Json::array()}}}}},
            {"customer of another kind", Json{{"customer", "Kham"}}},
            {"customer name of another kind", Json{{"customer", Json{{"name", Json{{"a", 1}}}}}}},
            {"payment of another kind", Json{{"payment", Json::array()}}},
            {"slip of another kind", Json{{"payment", Json{{"method", "qr"}, {"slip", 7}}}}},
            {"items of another kind", Json{{"items", Json{{"productId", "cup"}}}}},
            {"no items", Json{{"items", Json::array()}}},
            {"quantity as text", Json{{"items", Json::array({Json{{"productId", "cup"}, {"qty", "2"}}})}}},
            {"variant as text", Json{{"items", Json::array({Json{{"productId", "cup"}, {"qty", 1}, {"variant", "0"}}})}}},
            {"shipping fee as text", Json{{"shipFee", "20000"}}},
            {"negative shipping fee", Json{{"shipFee", -50000}}},
            {"absurd shipping fee", Json{{"shipFee", 1e12}}},
            {"manual discount of another kind", Json{{"manualDiscount", true}}},
            {"request id of another kind", Json{{"requestId", 12}}},
            {"a name past its cap", Json{{"customer", Json{{"name", std::string(5000, 'a')}}}}},
            {"an address past its cap", Json{{"customer", Json{{"address", std::string(5000, 'a')}}}}},
            {"a coupon past its cap", Json{{"coupon", std::string(300, 'A')}}},
            {"more than the stock", Json{{"items", Json::array({Json{{"productId", "cup"}, {"qty", 6}}})}}},
            {"more than the stock over two lines",
             Json{{"items", Json::array({Json{{"productId", "cup"}, {"qty", 3}}, Json{{"productId", "cup"}, {"qty", 3}}})}}},
    };
    for (const Case &c : refused) {
        const base::HttpReply r = assist(order(1, c.extra));
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body.toStdString();
        // Tests that the reply parsed before looking inside it, so a broken body is reported as a
        // failure and not dereferenced.
        EXPECT_TRUE(r.json() && (*r.json())["message"].is_string()) << c.what;
    }
    // Still the six orders from the loop at the top.
    EXPECT_EQ(storedOrders().size(), 6u) << "nothing refused was stored";
    for (const Json &o : storedOrders())
        EXPECT_GE(o["total"].get<double>(), 0);

    // A shop that sells past its stock takes the order.
    putDoc("config", "main", Json{{"allowNegativeStock", true}});
    // The same quantity of 6 was refused above with this stock; only the shop's setting has
    // changed.
    EXPECT_EQ(assist(order(6)).status, 200);
}

TEST_F(StorefrontRules, PricesPastTheBoundsAreRefused)
{
    // The record API stores this payload without looking at the price. The bound is applied when
    // an order is made from it.
    putDoc("products", "cup", Json{{"name", "Cup"}, {"priceM", 1e300}});
    putDoc("products", "gold", Json{{"name", "Gold"}, {"priceM", 9e11}});
    EXPECT_EQ(assist(order(1)).status, 400) << "a stored price past any price";
    // Two lines of 999 at 9e11 come to about 1.8e15.
    const base::HttpReply many = assist(order(1, Json{{"items", Json::array({Json{{"productId", "gold"}, {"qty", 999}},
                                                                              Json{{"productId", "gold"}, {"qty", 999}}})}}));
    EXPECT_EQ(many.status, 400) << "an order past the total bound: " << many.body.toStdString();
    EXPECT_TRUE(storedOrders().empty());
}

// Ten orders at once with a code of one use: exactly one gets it; an expired code is refused
// and neither shows in the catalogue.
TEST_F(StorefrontRules, ACouponIsUsedAsOftenAsItAllowsAndNotPastItsExpiry)
{
    // Stock is not tracked here, so only the coupon can hold an order back.
    putDoc("products", "cup", Json{{"name", "Cup"}, {"priceM", 50000}});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // One code with a single use, one that ran out a second ago, and one with no limit at all.
    putDoc("config", "storefront",
            Json{{"coupons", Json::array({Json{{"code", "ONCE"}, {"type", "amount"}, {"value", 5000}, {"maxUses", 1}},
                                          Json{{"code", "OLD"}, {"type", "amount"}, {"value", 5000}, {"expiresMs", now - 1000}},
                                          Json{{"code", "ANY"}, {"type", "amount"}, {"value", 1000}}})}});
    QNetworkAccessManager nam;
    std::vector<QCoro::Task<base::HttpReply>> sending;
    for (int i = 0; i < 10; ++i) {
        base::HttpRequest r;
        r.method = "POST";
        r.url = server.url(kAssist);
        // The code is sent in lower case and still matches ONCE. Each order needs its own
        // requestId, or it would be answered as a repeat of the first.
        r.setJson(order(1, Json{{"coupon", "once"}, {"requestId", "req-" + std::to_string(i)}}));
        r.setHeader("Authorization", owner.token.toUtf8());
        sending.push_back(base::send(nam, std::move(r)));
    }
    int applied = 0, usedUp = 0;
    for (auto &t : sending) {
        const base::HttpReply r = testsupport::run(std::move(t));
        // An order that succeeds without the coupon on it lands in the failure branch: a late
        // customer must be told with a 409, not silently charged the full price.
        if (r.status == 200 && (*r.json())["order"].contains("coupon"))
            ++applied;
        else if (r.status == 409)
            ++usedUp;
        else
            ADD_FAILURE() << r.status << " " << r.body.toStdString();
    }
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(usedUp, 9);
    EXPECT_EQ(assist(order(1, Json{{"coupon", "OLD"}})).status, 409) << "expired";
    const base::HttpReply any = assist(order(1, Json{{"coupon", "ANY"}}));
    ASSERT_EQ(any.status, 200);
    // The coupon comes off the goods and the shipping fee is added: 50000 - 1000 + 20000 = 69000.
    EXPECT_EQ((*any.json())["order"]["total"], 50000 - 1000 + 20000);

    const Json catalog = *server.get(kAssist, owner.token).json();
    // ONCE is used up and OLD has expired, so a single code is left to show.
    ASSERT_EQ(catalog["coupons"].size(), 1u) << catalog["coupons"].dump();
    EXPECT_EQ(catalog["coupons"][0]["code"], "ANY");

    // A rejected order gives its use back.
    std::string onceId;
    // The replies above were not kept, so the order is found by the code in its payload. Refused
    // orders are not stored, which leaves one match.
    const Json page = *server.get(QStringLiteral("/api/collections/docs/records?perPage=500"), owner.token).json();
    for (const Json &r : page["items"])
        if (r.value("col", "") == "online_orders" && r["payload"].get<std::string>().find("ONCE") != std::string::npos)
            onceId = r["doc_id"];
    ASSERT_FALSE(onceId.empty());
    // A newly made order stands at revision 1, and the rejection has to name it.
    ASSERT_EQ(server.post(QStringLiteral("/api/storefront/orders/") + QString::fromStdString(onceId),
                      Json{{"action", "reject"}, {"revision", 1}}, owner.token)
                      .status,
            200);
    // With the only use returned, the code that answered 409 nine times is accepted again.
    EXPECT_EQ(assist(order(1, Json{{"coupon", "ONCE"}})).status, 200);
}

TEST_F(StorefrontRules, ARunningFlashSaleSetsThePrice)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    putDoc("products", "cup", Json{{"name", "Cup"}, {"priceM", 50000}});
    putDoc("products", "tea", Json{{"name", "Tea"}, {"priceM", 30000}});
    putDoc("products", "pot", Json{{"name", "Pot"}, {"priceM", 80000}});
    // The sale windows reach a minute back and an hour ahead, so a slow run does not cross an
    // edge.
    putDoc("listings", "cup", Json{{"flash", Json{{"price", 39000}, {"startMs", now - 60000}, {"endMs", now + 3600000}}}});
    putDoc("listings", "tea", Json{{"flash", Json{{"price", 10000}, {"startMs", now - 7200000}, {"endMs", now - 3600000}}}});
    putDoc("listings", "pot", Json{{"flash", Json{{"price", 90000}, {"startMs", now - 60000}, {"endMs", now + 3600000}}}});
    const Json catalog = *server.get(kAssist, owner.token).json();
    std::map<std::string, double> prices;
    for (const Json &i : catalog["items"])
        prices[i["id"]] = i["price"].get<double>();
    EXPECT_EQ(prices["cup"], 39000) << "running";
    EXPECT_EQ(prices["tea"], 30000) << "ended";
    EXPECT_EQ(prices["pot"], 80000) << "a flash price above the normal one is no flash sale";
    // The order must be charged what the catalogue showed: 2 * 39000 + 20000 = 98000.
    const base::HttpReply r = assist(order(2));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ((*r.json())["order"]["items"][0]["price"], 39000);
    EXPECT_EQ((*r.json())["order"]["total"], 2 * 39000 + 20000);
}

// Every action but the sale marks names the order's revision once the order has one; a bulk
// action applies only to new orders.
TEST_F(StorefrontRules, ActionsNameTheRevisionTheyWereDecidedOn)
{
    // Stored directly in the state the test needs, one with a revision and one without.
    putDoc("online_orders", "o-1", Json{{"status", "new"}, {"revision", 3}});
    putDoc("online_orders", "old", Json{{"status", "new"}});
    const QString path = QStringLiteral("/api/storefront/orders/o-1");
    // A refused action leaves the order as it was, so revision 3 is still the right one for the
    // confirm further down.
    for (const char *action : {"confirm", "reject", "trust"})
        EXPECT_EQ(server.post(path, Json{{"action", action}}, owner.token).status, 409) << action;
    // The revision has to be a number; the text "3" does not count as a match.
    EXPECT_EQ(server.post(path, Json{{"action", "confirm"}, {"revision", "3"}}, owner.token).status, 409);
    // The mark does not raise the revision either, since the confirm after it still names 3.
    EXPECT_EQ(server.post(path, Json{{"action", "recorded"}}, owner.token).status, 200) << "a sale mark";
    EXPECT_EQ(server.post(path, Json{{"action", "confirm"}, {"revision", 3}}, owner.token).status, 200);
    // Names revision 4, one step up after the confirm, so that the tracking number is the only
    // thing wrong.
    EXPECT_EQ(server.post(path, Json{{"action", "ship"}, {"revision", 4}, {"tracking", std::string(400, '1')}}, owner.token)
                      .status,
            400)
            << "a tracking number past its cap";
    EXPECT_EQ(server.post(QStringLiteral("/api/storefront/orders/old"), Json{{"action", "confirm"}}, owner.token).status, 200)
            << "an order without a revision takes an action without one";
}

TEST_F(StorefrontRules, AShopMakesABoundedNumberOfOrdersAtATime)
{
    putDoc("products", "cup", Json{{"name", "Cup"}, {"priceM", 100}});
    // putDoc() writes for `owner` only, so this shop's product is stored by hand at the end with
    // its own token.
    const ServerAccount other = server.createShopOwner();
    int made = 0;
    base::HttpReply last;
    // Stops at the first 429. With a limit of 60 that is the 61st order; the bound of 70 ends the
    // loop if no refusal comes.
    for (int i = 0; i < 70 && last.status != 429; ++i) {
        last = assist(order(1, Json{{"requestId", "r" + std::to_string(i)}}));
        made += last.status == 200;
    }
    EXPECT_EQ(last.status, 429);
    EXPECT_EQ(made, 60);
    // The shop is over its limit at this point, yet "r0" was made in the first round, so it is
    // answered as that order and not counted as a new one.
    EXPECT_EQ(assist(order(1, Json{{"requestId", "r0"}})).status, 200) << "a repeat of a made order is answered";
    // Another shop is not held back by it.
    server.createRecord(QStringLiteral("docs"),
            Json{{"doc_uid", other.shopId.toStdString() + "/products/cup"}, {"shop", other.shopId.toStdString()},
                 {"col", "products"}, {"doc_id", "cup"}, {"payload", Json{{"name", "Cup"}, {"priceM", 100}}.dump()}},
            other.token);
    EXPECT_EQ(server.post(kAssist, order(1), other.token).status, 200);
}

} // namespace
