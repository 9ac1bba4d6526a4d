// The staff list and the vendor console over real HTTP.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <set>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Fixture in which SetUp starts a fresh server for each test, so a test may purge or create shops
// without upsetting the next. It holds three shops (the vendor's, a and b), with one staff account
// and two orders in both a and b; the counts the tests expect come from these numbers.
class ConsoleApi : public testing::Test
{
protected:
    static constexpr const char *kVendor = "staff@vendor.la";

    void SetUp() override
    {
        ServerProcess::Options o;
        o.vendors = {QString::fromLatin1(kVendor)};
        server = std::make_unique<ServerProcess>(o);
        vendor = server->createVendor();
        a = server->createShopOwner(QStringLiteral("owner-a@shop.la"), QStringLiteral("secret123"), Json{{"name", "Ana"}});
        b = server->createShopOwner(QStringLiteral("owner-b@shop.la"));
        cashier = server->createStaff(a, QStringLiteral("Cashier"), QStringLiteral("cashier-a@shop.la"));
        server->createStaff(b, QStringLiteral("Manager"), QStringLiteral("manager-b@shop.la"));
        // Both shops store the same order_uid values, INV-0 and INV-1, so a count that mixed shops
        // would show 4 where the tests expect 2.
        for (const ServerAccount *s : {&a, &b}) {
            const std::string shop = s->shopId.toStdString();
            // The name is stored with a blank at both ends on purpose: for a shop id starting with
            // abc it is " Shop abc ", and the console must list "Shop abc".
            server->createRecord("docs",
                                 Json{{"doc_uid", shop + "/config/main"}, {"col", "config"},
                                      {"payload", Json{{"shopName", " Shop " + shop.substr(0, 3) + " "}}.dump()}},
                                 s->token);
            for (int i = 0; i < 2; ++i)
                server->createRecord("orders", Json{{"order_uid", "INV-" + std::to_string(i)}, {"payload", "{}"}},
                                     s->token);
        }
    }

    static Json body(const base::HttpReply &r)
    {
        // A reply that is not JSON becomes a null value, so the optional is not dereferenced when
        // empty.
        auto j = r.json();
        return j ? *j : Json();
    }
    // Keyed by shop id, so tests do not depend on the order of the list. The status is checked
    // with EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    Json shopsById(const ServerAccount &who)
    {
        const auto r = server->get(QStringLiteral("/api/admin/shops"), who.token);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        Json out = Json::object();
        const Json items = body(r)["items"];
        for (const Json &s : items)
            out[s["id"].get<std::string>()] = s;
        return out;
    }

    std::unique_ptr<ServerProcess> server;
    ServerAccount vendor, a, b, cashier;
};

// The caller is a cashier, not the owner, which shows that plain staff may read the list. Shop b's
// owner and manager must not appear in it.
TEST_F(ConsoleApi, StaffListsTheCallersShopOnlyWithoutSecrets)
{
    const auto r = server->get(QStringLiteral("/api/vexlo/staff"), cashier.token);
    ASSERT_EQ(r.status, 200);
    const Json items = body(r).at("items");
    ASSERT_EQ(items.size(), 2u);
    std::set<std::string> emails;
    for (const Json &u : items) {
        EXPECT_EQ(u.size(), 5u) << u.dump(); // id, email, name, phone, role and nothing else
        emails.insert(u["email"].get<std::string>());
    }
    // The set ignores order; with the size of 2 asserted above, it also rules out one account
    // listed twice.
    EXPECT_EQ(emails, (std::set<std::string>{"owner-a@shop.la", "cashier-a@shop.la"}));
    server->createStaff(a, QStringLiteral("Manager"), QStringLiteral("third-a@shop.la"));
    EXPECT_EQ(body(server->get(QStringLiteral("/api/vexlo/staff"), cashier.token))["items"].size(), 3u);
    EXPECT_EQ(server->get(QStringLiteral("/api/vexlo/staff")).status, 401);
}

// No token gives 401, while a valid token of a shop owner gives 403.
TEST_F(ConsoleApi, OnlyTheVendorsStaffReachesTheConsole)
{
    for (const char *path : {"/api/admin/shops", "/api/admin/storefronts", "/api/admin/test-accounts"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(server->get(QString::fromLatin1(path)).status, 401);
        const auto owner = server->get(QString::fromLatin1(path), a.token);
        EXPECT_EQ(owner.status, 403);
        // The null default makes an absent message fail the check, since null is not a string.
        EXPECT_TRUE(body(owner).value("message", Json()).is_string());
    }
    // The fixture has no test shops, so a confirm of 0 would match the purge count; the 403 must
    // therefore come from who is asking. The same body has no email or password for the create
    // route, yet the answer is still 403 and not 400.
    for (const char *path : {"/api/admin/test-accounts/purge", "/api/admin/shops/create"})
        EXPECT_EQ(server->post(QString::fromLatin1(path), Json{{"confirm", 0}}, a.token).status, 403);
    // Nobody makes themself a vendor through the API.
    EXPECT_EQ(server->patch(QStringLiteral("/api/collections/users/records/") + a.uid, Json{{"superAdmin", true}},
                            a.token)
                      .status,
              403);
}

TEST_F(ConsoleApi, ShopsCarryTheirNamesCountsAndLastSignIn)
{
    // Taken before the sign-in below, so the sign-ins made by SetUp are too old to satisfy the
    // lastLoginMs check.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    server->signIn(QStringLiteral("owner-a@shop.la"), QStringLiteral("secret123"));
    const Json shops = shopsById(vendor);
    ASSERT_EQ(shops.size(), 3u);
    const Json sa = shops[a.shopId.toStdString()];
    EXPECT_EQ(sa["shopName"], "Shop " + a.shopId.toStdString().substr(0, 3));
    EXPECT_EQ(sa["name"], "Ana");
    EXPECT_EQ(sa["email"], "owner-a@shop.la");
    EXPECT_EQ(sa["orders"], 2);
    // Shop a has two accounts, Ana and the cashier; the owner is not counted as staff.
    EXPECT_EQ(sa["staff"], 1);
    EXPECT_EQ(sa["superAdmin"], false);
    // The default of 0 makes a missing time fail, as it lies below the clock reading.
    EXPECT_GE(sa.value("lastLoginMs", 0LL), before);
    EXPECT_GT(sa.value("createdMs", 0LL), 0);
    EXPECT_EQ(shops[b.shopId.toStdString()]["staff"], 1);
    EXPECT_EQ(shops[vendor.shopId.toStdString()]["superAdmin"], true);
    const auto fronts = server->get(QStringLiteral("/api/admin/storefronts"), vendor.token);
    EXPECT_EQ(fronts.status, 200);
    EXPECT_TRUE(body(fronts)["items"].is_array());
}

// Walks the purge in order: summary, a refused call with the wrong count, the real call, then a
// look at what is left. The sign-ins serve as probes, since signIn throws once an account is gone.
TEST_F(ConsoleApi, PurgeTakesTheConfirmedTestShopsOnly)
{
    const ServerAccount t1 = server->createShopOwner(QStringLiteral("t1@example.com"));
    // This address is an ordinary shop.la one, so the account can only be counted and purged
    // through the shop it belongs to.
    server->createStaff(t1, QStringLiteral("Cashier"), QStringLiteral("t1-staff@shop.la"));
    server->createRecord("orders", Json{{"order_uid", "T-1"}, {"payload", "{}"}}, t1.token);
    server->createShopOwner(QStringLiteral("t2@qa.test"));
    const Json summary = body(server->get(QStringLiteral("/api/admin/test-accounts"), vendor.token));
    // t1 brings an owner and a cashier, t2 an owner: 2 shops and 3 accounts, with order T-1 as the
    // one record. The sample names the owners' addresses and leaves the cashier out.
    EXPECT_EQ(summary["shops"], 2);
    EXPECT_EQ(summary["accounts"], 3);
    EXPECT_EQ(summary["records"], 1);
    EXPECT_EQ(summary["sample"], Json::array({"t1@example.com", "t2@qa.test"}));

    // The confirm value must equal the current number of test shops. Here 1 is sent while there
    // are 2, so the answer is 409 and t1 can still sign in.
    const auto stale = server->post(QStringLiteral("/api/admin/test-accounts/purge"), Json{{"confirm", 1}}, vendor.token);
    EXPECT_EQ(stale.status, 409);
    EXPECT_TRUE(body(stale).value("message", Json()).is_string());
    EXPECT_NO_THROW(server->signIn(QStringLiteral("t1@example.com"), QStringLiteral("secret123")));

    ASSERT_EQ(server->post(QStringLiteral("/api/admin/test-accounts/purge"), Json{{"confirm", 2}}, vendor.token).status,
              200);
    EXPECT_THROW(server->signIn(QStringLiteral("t1@example.com"), QStringLiteral("secret123")), std::runtime_error);
    EXPECT_THROW(server->signIn(QStringLiteral("t1-staff@shop.la"), QStringLiteral("secret123")), std::runtime_error);
    EXPECT_EQ(body(server->get(QStringLiteral("/api/admin/test-accounts"), vendor.token))["shops"], 0);
    const Json shops = shopsById(vendor);
    // What remains is the fixture's own three shops, with a's orders and cashier untouched.
    EXPECT_EQ(shops.size(), 3u);
    EXPECT_EQ(shops[a.shopId.toStdString()]["orders"], 2);
    EXPECT_NO_THROW(server->signIn(QStringLiteral("cashier-a@shop.la"), QStringLiteral("secret123")));
}

// Needs a server of its own, because the fixture's vendor address is not in a test domain. This
// vendor uses example.com, the domain that makes t1 a test shop in the purge test, and must still
// count as 0.
TEST_F(ConsoleApi, AVendorsShopIsNeverATestShop)
{
    ServerProcess::Options o;
    o.vendors = {QStringLiteral("ops@example.com")};
    ServerProcess other(o);
    const ServerAccount v = other.createVendor();
    EXPECT_EQ(body(other.get(QStringLiteral("/api/admin/test-accounts"), v.token))["shops"], 0);
}

TEST_F(ConsoleApi, CreatedShopSignsInAndNoPasswordIsPrinted)
{
    // An unusual string, so finding it in the server's output could only mean that the password
    // was printed.
    const std::string password = "Kp9xwq2731";
    const auto made = server->post(QStringLiteral("/api/admin/shops/create"),
                                   Json{{"email", "new@shop.la"}, {"password", password}, {"name", "Som"}, {"phone", "020 5555"}},
                                   vendor.token);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    const ServerAccount owner = server->signIn(QStringLiteral("new@shop.la"), QString::fromStdString(password));
    EXPECT_EQ(body(made)["id"], owner.shopId.toStdString());
    EXPECT_EQ(owner.role, "Admin");
    // The default is true, so a record without the field fails instead of passing as false.
    EXPECT_EQ(owner.record.value("superAdmin", true), false);

    for (const Json &bad : {Json{{"email", "x@shop.la"}, {"password", "1234567"}},
                            Json{{"email", "not-an-address"}, {"password", "12345678"}},
                            Json{{"email", "new@shop.la"}, {"password", "12345678"}},
                            Json{{"email", 5}, {"password", "12345678"}}}) {
        SCOPED_TRACE(bad.dump());
        const auto r = server->post(QStringLiteral("/api/admin/shops/create"), bad, vendor.token);
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(body(r).value("message", Json()).is_string());
    }
    // Checked last, after both passwords have passed through account creation and sign-in, and
    // after the refused requests.
    EXPECT_FALSE(server->output().contains(QString::fromStdString(password)));
    EXPECT_FALSE(server->output().contains(QStringLiteral("secret123")));
}

} // namespace
