// The staff list client against the stand-in server and a recording stub, and the merge of a
// fetched list into the device's user records.

#include "data/staff/staff_api.h"

#include "base/clock.h"
#include "base/random.h"
#include "data/store/pos_repository.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using base::Json;
using data::StaffApi;

const QString kUsers = QStringLiteral("root:users");

// Each test has its own database file in a temporary folder. StaffApi fetches rows or deletes an
// account, and applyStaffList then merges fetched rows into the device's records, which the tests
// read back through user().
class StaffListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        device = testsupport::run(data::PosRepository::open({&clock, &random}, dir.filePath(QStringLiteral("pos.db"))));
    }
    void TearDown() override { device.reset(); }

    // The provider yields a value even for an empty token, which is how a test stands for a device
    // that is not signed in.
    data::TokenProvider tokenOf(const QString &token)
    {
        return [token] { return std::optional<QString>(token); };
    }
    std::optional<Json> user(const QString &uid) { return device->documents().doc(kUsers, uid); }
    void storeUser(const QString &uid, const Json &fields)
    {
        device->documents().applyRemoteDoc(kUsers, uid, fields);
    }

    // Members are destroyed in reverse order, so the folder, the clock and the generator, declared
    // first, outlive the repository opened with them.
    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{9};
    std::unique_ptr<data::PosRepository> device;
    QNetworkAccessManager nam;
};

TEST_F(StaffListTest, AShopOfThreeIsMergedWithTheRules)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner({}, QStringLiteral("secret123"), Json{{"name", "Owner"}, {"phone", "020"}});
    const auto cashier = server.createStaff(owner, QStringLiteral("Cashier"));
    const auto manager = server.createStaff(owner, QStringLiteral("Manager"));
    const auto other = server.createShopOwner(); // another shop's account stays untouched
    // The stored record has an outdated email and role, a name and phone the server lacks, and an
    // avatar that the list does not carry, one case for each merge rule.
    storeUser(manager.uid, Json{{"email", "old@x.la"}, {"name", "Keep"}, {"phone", "030"}, {"role", "Cashier"},
                                {"avatar", "a.png"}, {"shopId", owner.shopId.toStdString()}});
    // This record belongs to the shop but has no account on the server, so a complete list must
    // remove it.
    storeUser(QStringLiteral("gone1"), Json{{"name", "Left"}, {"shopId", owner.shopId.toStdString()}});
    storeUser(other.uid, Json{{"name", "Other"}, {"shopId", other.shopId.toStdString()}});

    // A cashier's token is enough here: the staff endpoint's answer counts as complete whoever
    // asks.
    StaffApi api(server.baseUrl(), tokenOf(cashier.token), nam);
    const auto rows = testsupport::run(api.list(false, owner.shopId));
    ASSERT_TRUE(rows);
    // The owner, the cashier and the manager; the other shop's owner is not among them.
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_TRUE(api.complete());
    data::applyStaffList(*device, owner.shopId, *rows, api.complete(), cashier.uid);

    // A fetched value replaces the stored one only when it is not empty, and fields outside the
    // list are left as they were.
    const Json m = *user(manager.uid);
    EXPECT_EQ(m["email"], manager.email.toStdString());
    EXPECT_EQ(m["name"], "Keep"); // the server's name is empty: the stored one stays
    EXPECT_EQ(m["phone"], "030");
    EXPECT_EQ(m["role"], "Manager");
    EXPECT_EQ(m["avatar"], "a.png");
    EXPECT_EQ(m["shopId"], owner.shopId.toStdString());
    EXPECT_EQ(user(owner.uid)->value("name", ""), "Owner");
    EXPECT_EQ(user(owner.uid)->value("role", ""), "Admin");
    EXPECT_FALSE(user(QStringLiteral("gone1"))); // the list is complete: missing records go
    EXPECT_TRUE(user(other.uid));
}

TEST_F(StaffListTest, TheRecordsFallbackAndWhoseListIsComplete)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const auto cashier = server.createStaff(owner, QStringLiteral("Cashier"));
    // The fault has no count, so it holds for the whole test and sends both clients to the
    // fallback on the user records.
    server.addFault({.method = "GET", .path = "/api/vexlo/staff", .status = 404});
    const Json mine{{"name", "Mine"}, {"shopId", owner.shopId.toStdString()}};
    storeUser(QStringLiteral("gone1"), mine);

    // A cashier's fallback merges but removes nothing.
    StaffApi asCashier(server.baseUrl(), tokenOf(cashier.token), nam);
    auto rows = testsupport::run(asCashier.list(false, owner.shopId));
    ASSERT_TRUE(rows);
    // Rows a cashier gets by the fallback may not be the whole shop, so a missing account proves
    // nothing and complete() stays false.
    EXPECT_FALSE(asCashier.complete());
    data::applyStaffList(*device, owner.shopId, *rows, asCashier.complete(), cashier.uid);
    EXPECT_TRUE(user(QStringLiteral("gone1")));
    EXPECT_TRUE(user(owner.uid));

    // An Admin's removes the missing record of the shop, never its own.
    storeUser(QStringLiteral("self-only-local"), mine);
    StaffApi asOwner(server.baseUrl(), tokenOf(owner.token), nam);
    rows = testsupport::run(asOwner.list(true, owner.shopId));
    ASSERT_TRUE(rows);
    EXPECT_TRUE(asOwner.complete());
    // The last argument is the signed-in user's id. The server does not know it either, yet its
    // record is kept, while gone1 is removed by the same complete list.
    data::applyStaffList(*device, owner.shopId, *rows, asOwner.complete(), QStringLiteral("self-only-local"));
    EXPECT_FALSE(user(QStringLiteral("gone1")));
    EXPECT_TRUE(user(QStringLiteral("self-only-local")));
    EXPECT_EQ(user(cashier.uid)->value("role", ""), "Cashier");

    // No shop id: no fallback is sent, and the 404 gives nothing.
    EXPECT_FALSE(testsupport::run(asOwner.list(true, QString())));
}

// remove() gives no value on success and otherwise the message to show, so each case is told apart
// by its text.
TEST_F(StaffListTest, DeletingOnTheServer)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const auto cashier = server.createStaff(owner, QStringLiteral("Cashier"));
    const auto second = server.createStaff(owner, QStringLiteral("Cashier"));
    StaffApi asCashier(server.baseUrl(), tokenOf(cashier.token), nam);
    EXPECT_EQ(testsupport::run(asCashier.remove(second.uid)), QStringLiteral("ບໍ່ມີສິດລົບ (ຕ້ອງເຂົ້າລະບົບດ້ວຍບັນຊີເຈົ້າຂອງ)"));
    StaffApi asOwner(server.baseUrl(), tokenOf(owner.token), nam);
    EXPECT_EQ(testsupport::run(asOwner.remove(second.uid)), std::nullopt); // 204
    // The account is gone either way, so a repeated delete, such as a retry after a lost answer,
    // is no error.
    EXPECT_EQ(testsupport::run(asOwner.remove(second.uid)), std::nullopt); // 404: already gone
    // Signing in must fail now, which shows that the account itself was deleted and not just
    // reported so.
    EXPECT_THROW(server.signIn(second.email, second.password), std::runtime_error);

    // With an empty token there are no headers to send, and both remove() and list() give up: one
    // with a message, the other with no rows.
    StaffApi signedOut(server.baseUrl(), tokenOf(QString()), nam);
    EXPECT_EQ(testsupport::run(signedOut.remove(cashier.uid)), QStringLiteral("ຍັງບໍ່ໄດ້ເຊື່ອມເຊີເວີ"));
    EXPECT_FALSE(signedOut.headers());
    EXPECT_FALSE(testsupport::run(signedOut.list(true, owner.shopId)));

    // The answer is held for 600000 ms while the client below waits only 200 ms, so the timeout is
    // certain to come first.
    const int held = server.addFault(
            {.method = "DELETE", .path = "/api/collections/users/records", .delayMs = 600000, .times = 1});
    StaffApi impatient(server.baseUrl(), tokenOf(owner.token), nam, 200);
    EXPECT_EQ(testsupport::run(impatient.remove(cashier.uid)), QStringLiteral("ເຊື່ອມເຊີເວີບໍ່ໄດ້ — ກວດອິນເຕີເນັດ ແລ້ວລອງໃໝ່"));
    server.releaseFaults(); // the held delete goes on: the next one meets its end
    // Without this wait the held delete could still be running when the next fault is set up, and
    // the two requests could mix.
    ASSERT_TRUE(server.waitForFaultFinished(held));
    server.clearFaults();
    // Any other status ends up in the message as its number, here 500.
    server.addFault({.method = "DELETE", .path = "/api/collections/users/records", .status = 500, .times = 1});
    EXPECT_EQ(testsupport::run(asOwner.remove(cashier.uid)), QStringLiteral("ເຊີເວີຕອບ 500"));
}

// A stub that answers the staff endpoint 404 and records the fallback's query.
TEST_F(StaffListTest, TheFallbackFilterHoldsOnlySafeCharactersAndOddRowsAreSkipped)
{
    testsupport::StubServer stub;
    // The stub's handlers run on the server's own threads, so the captured strings are shared
    // under this lock.
    std::mutex lock;
    std::string filter, perPage, fields, auth;
    stub.get("/api/vexlo/staff", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
    stub.get("/api/collections/users/records", [&](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard g(lock);
            filter = req.get_param_value("filter");
            perPage = req.get_param_value("perPage");
            fields = req.get_param_value("fields");
            auth = req.get_header_value("Authorization");
        }
        // Five items of which two are usable: the others have no id, a numeric id, or are not an
        // object at all. They are skipped without failing the list.
        const Json items = Json::array({Json{{"id", "u1"}, {"email", "a@b.la"}, {"role", ""}}, Json{{"email", "no-id"}},
                                        Json{{"id", 42}, {"email", "numeric"}}, Json("text"),
                                        Json{{"id", "u2"}, {"name", "Som"}, {"extra", true}}});
        res.set_content(Json{{"items", items}}.dump(), "application/json");
    });
    stub.start();
    {
        QNetworkAccessManager local;
        StaffApi api(QString::fromStdString(stub.baseUrl()), tokenOf(QStringLiteral("raw-token")), local);
        // The id holds a blank, a quote and a dot. They are dropped, leaving shop1x; a quote let
        // through would end the quoted value inside the filter.
        const auto rows = testsupport::run(api.list(true, QStringLiteral("sh op\"1.x")));
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ((*rows)[0]["id"], "u1");
        EXPECT_EQ((*rows)[1]["extra"], true); // kept in the row, never stored
        data::applyStaffList(*device, QStringLiteral("shop1"), *rows, false, {});
    }
    {
        std::lock_guard g(lock);
        EXPECT_EQ(filter, "shopId = \"shop1x\"");
        EXPECT_EQ(perPage, "500");
        EXPECT_EQ(fields, "id,email,name,phone,role");
        EXPECT_EQ(auth, "raw-token");
    }
    // An empty role on a record new to the device becomes Cashier, the role with fewer rights.
    EXPECT_EQ(user(QStringLiteral("u1"))->value("role", ""), "Cashier");
    // The default "x" would come back if the field were missing, so this shows that an email
    // absent from the row is stored as an empty string.
    EXPECT_EQ(user(QStringLiteral("u2"))->value("email", "x"), "");
    EXPECT_FALSE(user(QStringLiteral("u2"))->contains("extra"));
}

} // namespace
