// The stand-in's storefront orders: the status machine with its revision, the sale flags, the
// full order and the bulk actions, over loopback.

#include "support/server_process.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

// Every order starts at revision 3, so in these tests 2 is a stale revision and 3 the current one.
// The slip is there to show that the full order returns it.
Json storefrontOrderRecord(const testsupport::ServerAccount &owner, const char *id, const char *status)
{
    const Json order{{"status", status}, {"revision", 3}, {"slip", "data:image/png;base64,AA"}};
    return Json{{"doc_uid", (owner.shopId + QStringLiteral("/online_orders/") + QString::fromUtf8(id)).toStdString()},
                {"shop", owner.shopId.toStdString()},
                {"col", "online_orders"},
                {"doc_id", id},
                {"payload", order.dump()}};
}

// The refusals come first, and the accepted confirm after them shows that none of them changed the
// order: revision 3 is still the current one.
TEST(StorefrontOrdersServer, AppliesActionsInTheirStatuses)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const auto other = server.createShopOwner();
    server.createRecord(QStringLiteral("docs"), storefrontOrderRecord(owner, "o-1", "new"), owner.token);
    const QString path = QStringLiteral("/api/storefront/orders/o-1");

    // The status would allow a confirm here; it is the old revision that causes the 409. The reply
    // must carry a message.
    const base::HttpReply stale = server.post(path, Json{{"action", "confirm"}, {"revision", 2}}, owner.token);
    EXPECT_EQ(stale.status, 409);
    EXPECT_FALSE(stale.json().value_or(Json::object()).value("message", "").empty());
    // No revision is sent, so this 409 comes from the status alone: a new order cannot be
    // completed directly.
    const base::HttpReply wrong = server.post(path, Json{{"action", "complete"}}, owner.token);
    EXPECT_EQ(wrong.status, 409);
    EXPECT_FALSE(wrong.json().value_or(Json::object()).value("message", "").empty());
    // To another shop's owner the order does not exist, hence 404 rather than a conflict.
    EXPECT_EQ(server.post(path, Json{{"action", "confirm"}}, other.token).status, 404);

    const Json confirmed = *server.post(path, Json{{"action", "confirm"}, {"revision", 3}}, owner.token).json();
    EXPECT_EQ(confirmed["status"], "confirmed");
    // An accepted action raises the revision by one, 3 to 4, and adds one history entry.
    EXPECT_EQ(confirmed["revision"], 4);
    EXPECT_EQ(confirmed["history"].size(), 1u);
    // The flag is set without a revision and does not raise it either, because the cancel that
    // follows is accepted with 4.
    server.post(path, Json{{"action", "recorded"}}, owner.token);
    const Json cancelled =
            *server.post(path, Json{{"action", "cancel"}, {"revision", 4}, {"reason", "no stock"}}, owner.token).json();
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["reason"], "no stock");
    // Cancelling keeps the sale flag. The shop's devices need it to see that a booked sale still
    // has to be reversed.
    EXPECT_EQ(cancelled["posRecorded"], true);

    const Json full = *server.get(path, owner.token).json();
    EXPECT_EQ(full["slip"], "data:image/png;base64,AA");
    EXPECT_EQ(full["status"], "cancelled");
}

TEST(StorefrontOrdersServer, BulkReportsWhatItCouldNotChange)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    server.createRecord(QStringLiteral("docs"), storefrontOrderRecord(owner, "b-1", "new"), owner.token);
    server.createRecord(QStringLiteral("docs"), storefrontOrderRecord(owner, "b-2", "shipped"), owner.token);
    // One request, three outcomes: b-1 is new and can be rejected, b-2 has already shipped, and
    // "none" does not exist. The last two are listed as failed without stopping the first.
    const Json reply = *server.post(QStringLiteral("/api/storefront/orders-bulk"),
            Json{{"ids", Json::array({"b-1", "b-2", "none"})}, {"action", "reject"}, {"reason", "fake"}}, owner.token)
                                .json();
    EXPECT_EQ(reply["done"], 1);
    EXPECT_EQ(reply["failed"].size(), 2u);
    // A list of 501 ids is refused as a whole with 400, not answered with a list of failures.
    Json many = Json::array();
    for (int i = 0; i < 501; ++i)
        many.push_back("x" + std::to_string(i));
    EXPECT_EQ(server.post(QStringLiteral("/api/storefront/orders-bulk"), Json{{"ids", many}, {"action", "trust"}},
                      owner.token)
                      .status,
            400);
}

TEST(StorefrontOrdersServer, ShippingEditsReplaceTheDataOnTheirRevision)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    server.createRecord(QStringLiteral("docs"), storefrontOrderRecord(owner, "e-1", "confirmed"), owner.token);
    server.createRecord(QStringLiteral("docs"), storefrontOrderRecord(owner, "e-2", "shipped"), owner.token);
    // Five texts are filled in and the note is left empty. The stored order has no customer at
    // all, so the empty note does not count as a change.
    const Json customer{{"name", "Noy"}, {"phone", "020 1"}, {"province", "ວຽງຈັນ"}, {"district", "ວັງວຽງ"},
                        {"address", "ບ້ານ ນາ"}, {"note", ""}};
    const Json courier{{"code", "hal"}, {"branch", "ວັງວຽງ"}};
    const QString path = QStringLiteral("/api/storefront/orders/e-1");
    // Sent with the stale revision first. The edit that follows still succeeds on revision 3, so
    // the refused one left no trace.
    const base::HttpReply stale = server.post(path,
            Json{{"action", "edit"}, {"revision", 2}, {"customer", customer}, {"courier", courier}}, owner.token);
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.json().value_or(Json::object()).value("message", ""), "ອໍເດີຖືກປ່ຽນແລ້ວ — ໂຫຼດໃໝ່ກ່ອນ");
    const Json edited = *server.post(path,
            Json{{"action", "edit"}, {"revision", 3}, {"customer", customer}, {"courier", courier}}, owner.token).json();
    // The customer comes back exactly as sent, empty note included, because an edit replaces the
    // data instead of merging it.
    EXPECT_EQ(edited["customer"], customer);
    EXPECT_EQ(edited["courier"]["code"], "hal");
    EXPECT_EQ(edited["courier"]["branch"], "ວັງວຽງ");
    EXPECT_EQ(edited["revision"], 4);
    ASSERT_EQ(edited["edits"].size(), 1u);
    // Name, phone, province, district and address make five, and the courier's code and branch
    // make seven.
    EXPECT_EQ(edited["edits"][0]["changes"].size(), 7u) << "five customer texts, the code and the branch changed";
    EXPECT_EQ(edited["edits"][0]["by"], owner.uid.toStdString());
    // An edit raises the revision but leaves the order in its status.
    EXPECT_EQ(edited["status"], "confirmed");
    // Revision 3 is current for e-2, so only its shipped status can explain this 409.
    EXPECT_EQ(server.post(QStringLiteral("/api/storefront/orders/e-2"),
                      Json{{"action", "edit"}, {"revision", 3}, {"customer", customer}, {"courier", courier}}, owner.token)
                      .status,
            409) << "a shipped order is not edited";
}

} // namespace

namespace {

// One device of a shop wins the recording of an order; the others are told it is taken.
TEST(StorefrontOrdersServer, OneDeviceClaimsTheRecordingOfAnOrder)
{
    // Each test has its own server, so the id o-1 can be used again without meeting the order of
    // another test.
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    const auto other = server.createShopOwner();
    server.createRecord(QStringLiteral("docs"), storefrontOrderRecord(owner, "o-1", "confirmed"), owner.token);
    server.createRecord(QStringLiteral("docs"), storefrontOrderRecord(owner, "o-2", "confirmed"), owner.token);
    const QString claims = QStringLiteral("/api/storefront/order-claims/");

    // The first device to ask gets the claim, and the server remembers which device that was.
    const base::HttpReply won = server.post(claims + "o-1", Json{{"device", "dev-a"}}, owner.token);
    EXPECT_EQ(won.status, 200);
    EXPECT_EQ(won.json().value_or(Json::object()).value("claimed", false), true);
    EXPECT_EQ(server.post(claims + "o-1", Json{{"device", "dev-a"}}, owner.token).status, 200)
            << "the winner asking again after a lost reply";
    // The same order from a different device is a conflict, and the message gives that device
    // something to show.
    const base::HttpReply lost = server.post(claims + "o-1", Json{{"device", "dev-b"}}, owner.token);
    EXPECT_EQ(lost.status, 409);
    EXPECT_FALSE(lost.json().value_or(Json::object()).value("message", "").empty());

    // Recorded before any claim: taken as well.
    server.post(QStringLiteral("/api/storefront/orders/o-2"), Json{{"action", "recorded"}}, owner.token);
    // A claim is refused here even though nobody holds one, since the recorded flag alone means
    // that the sale exists.
    EXPECT_EQ(server.post(claims + "o-2", Json{{"device", "dev-b"}}, owner.token).status, 409);

    // An unknown order and another shop's order both answer 404, the second although o-1 exists
    // and names the device that won it. A claim without a device is malformed and gets 400.
    EXPECT_EQ(server.post(claims + "o-9", Json{{"device", "dev-a"}}, owner.token).status, 404);
    EXPECT_EQ(server.post(claims + "o-1", Json{{"device", "dev-a"}}, other.token).status, 404);
    EXPECT_EQ(server.post(claims + "o-1", Json::object(), owner.token).status, 400);
}

} // namespace
