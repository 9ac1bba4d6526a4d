// The vendor console's client against the stand-in server: the load, its failures, the purge
// and shop creation.

#include "data/admin/admin_api.h"

#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

namespace {

using base::Json;
using data::AdminApi;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Expected both when the server refuses the account and when there is no session token.
const QString kNotVendor = QStringLiteral("ບັນຊີນີ້ບໍ່ແມ່ນເຈົ້າຂອງລະບົບ — ອອກຈາກລະບົບ ແລ້ວເຂົ້າໃໝ່");
const QString kLoadUnreachable = QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ");

// Each test gets a server of its own with a vendor and two shops, a and b. Shop a has a name, a
// cashier, an order and a storefront link, while b stays bare, so tests can create, purge or stop
// things without affecting one another.
class AdminApiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ServerProcess::Options o;
        o.vendors = {QStringLiteral("staff@vendor.la")};
        server = std::make_unique<ServerProcess>(o);
        vendor = server->createVendor();
        a = server->createShopOwner(QStringLiteral("owner-a@shop.la"), QStringLiteral("secret123"), Json{{"name", "Ana"}});
        b = server->createShopOwner(QStringLiteral("owner-b@shop.la"));
        server->createStaff(a, QStringLiteral("Cashier"), QStringLiteral("cashier-a@shop.la"));
        // The payload is JSON stored as text, hence the dump(). The console reads shopName out of
        // it, as the first test checks.
        server->createRecord("docs",
                             Json{{"doc_uid", a.shopId.toStdString() + "/config/main"}, {"col", "config"},
                                  {"payload", Json{{"shopName", "Noodles"}}.dump()}},
                             a.token);
        server->createRecord("orders", Json{{"order_uid", "INV-1"}, {"payload", "{}"}}, a.token);
        server->post(QStringLiteral("/api/storefront/slug"), Json{{"slug", "noodles"}}, a.token);
    }

    // The token is copied into the callback, so it does not depend on the caller's string. Tests
    // that wait for a timeout pass a short one here.
    AdminApi api(const QString &token, int timeoutMs = AdminApi::kTimeoutMs)
    {
        return AdminApi(server->baseUrl(), [token] { return std::optional<QString>(token); }, nam, timeoutMs);
    }
    // Returns a pointer into the load, valid only as long as that load lives, or null when the
    // shop is not in it.
    static const Json *shopOf(const data::ConsoleLoad &load, const QString &id)
    {
        for (const Json &s : load.shops)
            if (s.value("id", "") == id.toStdString())
                return &s;
        return nullptr;
    }

    QNetworkAccessManager nam;
    std::unique_ptr<ServerProcess> server;
    ServerAccount vendor, a, b;
};

TEST_F(AdminApiTest, TheVendorSeesEveryShopWithItsLinkAndTheTestShops)
{
    server->createShopOwner(QStringLiteral("fake@example.com"));
    const data::ConsoleLoadResult r = testsupport::run(api(vendor.token).load());
    // The result holds either a load or an error. ASSERT stops here on failure, since the lines
    // below dereference the load.
    ASSERT_TRUE(r.load) << r.error.toStdString();
    const Json *shopA = shopOf(*r.load, a.shopId);
    ASSERT_TRUE(shopA);
    EXPECT_EQ((*shopA)["shopName"], "Noodles");
    EXPECT_EQ((*shopA)["name"], "Ana");
    EXPECT_EQ((*shopA)["orders"], 1);
    EXPECT_EQ((*shopA)["staff"], 1);
    EXPECT_TRUE(shopA->contains("lastLoginMs"));
    EXPECT_TRUE(shopOf(*r.load, b.shopId));
    ASSERT_TRUE(r.load->storefronts);
    EXPECT_EQ(r.load->storefronts->at(a.shopId)["slug"], "noodles");
    ASSERT_TRUE(r.load->testAccounts);
    // Of the owners created here, just the fake one counts as a test account.
    EXPECT_EQ((*r.load->testAccounts)["shops"], 1);
}

TEST_F(AdminApiTest, ALoadFailsWithTheTextOfItsCause)
{
    // An ordinary shop owner has a valid session but is not the vendor, and is told so.
    EXPECT_EQ(testsupport::run(api(a.token).load()).error, kNotVendor);
    EXPECT_EQ(testsupport::run(api(QString()).load()).error, kNotVendor); // no session: nothing sent

    server->addFault({.method = "GET", .path = "/api/admin/shops", .status = 500,
                      .body = R"({"message":"disk full"})", .contentType = "application/json"});
    // When the error reply is JSON with a message, that message is shown as it is. The HTML reply
    // further down has none, so the text falls back to the status number.
    EXPECT_EQ(testsupport::run(api(vendor.token).load()).error, QStringLiteral("disk full"));
    server->clearFaults();
    server->addFault({.method = "GET", .path = "/api/admin/shops", .status = 502, .body = "<html>"});
    EXPECT_EQ(testsupport::run(api(vendor.token).load()).error, QStringLiteral("ຜິດພາດ (502)"));
    server->clearFaults();
    server->addFault({.method = "GET", .path = "/api/admin/shops", .status = 200,
                      .body = R"({"items":[{"id":"s1"},3]})", .contentType = "application/json"});
    // One entry that is not an object spoils the whole list, even under status 200; the load does
    // not go on with the shops it could read.
    EXPECT_EQ(testsupport::run(api(vendor.token).load()).error, kLoadUnreachable); // not a list of maps
    server->clearFaults();

    // A late storefront reply fails the load like the shops' own.
    server->addFault({.method = "GET", .path = "/api/admin/storefronts", .delayMs = 600000}); // until released
    // The reply is held for ten minutes and the client gives up after 400 ms, so the test does not
    // have to wait it out.
    EXPECT_EQ(testsupport::run(api(vendor.token, 400).load()).error, kLoadUnreachable);
    server->clearFaults();
    server->releaseFaults();

    // Comes last because the server is not started again. The purge reports the same trouble in a
    // shorter text, without the advice to check the network.
    server->stop();
    EXPECT_EQ(testsupport::run(api(vendor.token).load()).error, kLoadUnreachable);
    EXPECT_EQ(testsupport::run(api(vendor.token).purgeTestAccounts(0)), QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້"));
}

TEST_F(AdminApiTest, BadSideRepliesKeepTheLoad)
{
    // The shops are the one reply the load cannot do without. An error status or a wrong shape
    // from the other two just leaves its part empty, unlike the timeout tested above, which fails
    // the whole load.
    server->addFault({.method = "GET", .path = "/api/admin/storefronts", .status = 500});
    server->addFault({.method = "GET", .path = "/api/admin/test-accounts", .status = 200, .body = "[1]",
                      .contentType = "application/json"});
    const data::ConsoleLoadResult r = testsupport::run(api(vendor.token).load());
    ASSERT_TRUE(r.load);
    EXPECT_EQ(r.load->shops.size(), 3u); // the vendor's own, a and b
    EXPECT_FALSE(r.load->storefronts); // the links shown before stay
    EXPECT_FALSE(r.load->testAccounts); // no banner
}

TEST_F(AdminApiTest, PurgeSendsTheConfirmedNumber)
{
    const ServerAccount fake = server->createShopOwner(QStringLiteral("fake@example.com"));
    const AdminApi client = api(vendor.token);
    // There is one test shop, so confirming 2 does not match and the server must refuse. A
    // returned text means failure, and nullopt means the purge went through.
    const auto wrong = testsupport::run(client.purgeTestAccounts(2));
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->isEmpty());
    EXPECT_TRUE(shopOf(*testsupport::run(client.load()).load, fake.shopId)); // nothing went
    EXPECT_EQ(testsupport::run(client.purgeTestAccounts(1)), std::nullopt);
    const data::ConsoleLoadResult after = testsupport::run(client.load());
    EXPECT_FALSE(shopOf(*after.load, fake.shopId));
    EXPECT_TRUE(shopOf(*after.load, a.shopId));
    // The purge leaves a count of 0, not a missing summary.
    EXPECT_EQ((*after.load->testAccounts)["shops"], 0);
    // No test shops are left, so 0 is now the right number and the refusal can come only from the
    // account.
    EXPECT_EQ(testsupport::run(api(a.token).purgeTestAccounts(0)), kNotVendor);
}

TEST_F(AdminApiTest, ACreatedShopsOwnerSignsInWithThePasswordTrimmed)
{
    const QString password = QStringLiteral("Kbcde1234");
    // The fields are name, phone, email and password, each padded with spaces that have to be gone
    // before the shop is stored.
    const data::NewShopResult made = testsupport::run(api(vendor.token).createShop(
            {QStringLiteral(" Noy "), QStringLiteral(" 020 5555 1234 "), QStringLiteral(" noy@shop.la "),
             QStringLiteral(" ") + password + QStringLiteral(" ")}));
    ASSERT_TRUE(made.shop) << made.error.toStdString();
    EXPECT_FALSE((*made.shop)["id"].get<std::string>().empty());
    EXPECT_EQ((*made.shop)["name"], "Noy");
    EXPECT_EQ((*made.shop)["phone"], "020 5555 1234");
    // Signing in with the bare password shows that the padded one was trimmed before it was set.
    const ServerAccount owner = server->signIn(QStringLiteral("noy@shop.la"), password);
    EXPECT_FALSE(owner.token.isEmpty());
    // The password must not turn up in what the server prints.
    EXPECT_FALSE(server->output().contains(password));

    // The server's refusals come back as its messages; a shop owner may not create shops.
    const auto again = testsupport::run(api(vendor.token).createShop(
            {{}, {}, QStringLiteral("noy@shop.la"), password}));
    EXPECT_FALSE(again.shop);
    EXPECT_FALSE(again.error.isEmpty());
    // Uses an address not taken before, so the refusal is due to the caller and not to a
    // duplicate.
    EXPECT_EQ(testsupport::run(api(a.token).createShop({{}, {}, QStringLiteral("x@shop.la"), password})).error,
              kNotVendor);
}

} // namespace
