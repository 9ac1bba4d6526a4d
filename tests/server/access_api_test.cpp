// Who may do what on the back office, decided by the server from the caller's stored role
// and the shop's stored permissions: a table of every back-office route and record kind
// against every kind of caller, and the rules that keep a record what it is, tickets final,
// PIN verifiers from the staff and the owner from its staff.

#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QUrl>
#include <QUuid>

#include <functional>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Gives a fresh id, so records written by repeated calls and by different tests on the shared
// server do not clash on their unique keys.
QString uuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A body that is not JSON becomes null, so a check such as a verdict equal to "ok" fails as an
// expectation instead of reading an empty optional.
Json jsonOf(const base::HttpReply &r)
{
    auto j = r.json();
    return j ? *j : Json();
}

// All tests but those that start a ServerProcess of their own share this server and its accounts,
// and what one test stores stays for the next. Tests therefore make their own sales and orders,
// and leave the owner's PIN entry and the locked cashier's rights in the configuration as they
// found them.
class AccessApi : public testing::Test
{
protected:
    // The order matters: staff are created under the owner, and the configuration comes last
    // because its rights and PIN entries are keyed by the uids the server gave them.
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        owner = server->createShopOwner();
        admin = server->createStaff(owner, QStringLiteral("Admin"));
        manager = server->createStaff(owner, QStringLiteral("Manager"));
        cashier = server->createStaff(owner, QStringLiteral("Cashier"));
        locked = server->createStaff(owner, QStringLiteral("Cashier"));
        other = server->createShopOwner();
        shop = owner.shopId.toStdString();
        // The owner locks one cashier's voids and edits, as the advised lock does, and sets
        // up a ticket type and the PIN of the owner.
        Json config{{"shopName", "ຮ້ານທົດລອງ"},
                    {"staffPerms", {{locked.uid.toStdString(), {{"sale.void", false}, {"sale.edit", false}}}}},
                    {"ticketTypes", Json::array({Json{{"id", "t1"}, {"name", "ຜູ້ໃຫຍ່"}, {"kind", "entry"}, {"price", 20000}},
                                                 Json{{"id", "t0"}, {"name", "ເດັກ"}, {"kind", "entry"}, {"price", 0}}})},
                    {"staffPins", {{owner.uid.toStdString(), {{"name", "Owner"}, {"role", "Admin"}, {"pin", kVerifier}}}}}};
        // The payload is stored as a JSON text inside the record, hence the dump here and the
        // parse in configPayload. The record id is kept because the collection routes address the
        // record by it, not by its doc_uid.
        configId = server->createRecord("docs",
                                        Json{{"doc_uid", shop + "/config/main"}, {"shop", shop}, {"col", "config"},
                                             {"doc_id", "main"}, {"payload", config.dump()}},
                                        owner.token)["id"]
                           .get<std::string>();
    }
    static void TearDownTestSuite() { server.reset(); }

    // Stored whole in the owner's PIN entry. The tests compare it in full where a caller may see
    // it, and search replies for its first part where a caller may not.
    static inline const char *const kVerifier = "pbkdf2-sha256$600000$c2FsdHNhbHRzYWx0c2FsdA==$"
                                                "a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2U=";

    // A stored (paid) sale of the shop; its record id.
    static std::string storedSale(const std::string &orderId = {})
    {
        // Two ids are in play: the order id, which stock movements name as their sale, and the
        // record id returned here, which patch and delete use. A caller that needs the order id
        // passes its own.
        const std::string id = orderId.empty() ? "POS-" + uuidText().toStdString() : orderId;
        const Json payload{{"orderId", id}, {"status", "completed"}, {"finalAmount", 25000}, {"paymentMethod", "cash"},
                           {"items", Json::array({Json{{"productId", "p1"}, {"quantity", 1}}})}};
        return server->createRecord("orders", Json{{"order_uid", id}, {"payload", payload.dump()}}, owner.token)["id"];
    }
    // Returns the document id rather than the record id, because the storefront routes take that
    // one. The order starts at revision 1, the number the reject row sends back.
    static std::string onlineOrder()
    {
        const std::string id = "sf-" + uuidText().left(12).toStdString();
        server->createRecord("docs",
                             Json{{"doc_uid", shop + "/online_orders/" + id}, {"shop", shop}, {"col", "online_orders"},
                                  {"doc_id", id}, {"payload", Json{{"status", "new"}, {"revision", 1}}.dump()}},
                             owner.token);
        return id;
    }
    // An open live of the owner's shop with one item "A1"; its key.
    static std::string openLive()
    {
        const auto opened = server->post(QStringLiteral("/api/live/sessions"),
                                         Json{{"title", "ໄລບ໌"}, {"holdHours", 24},
                                              {"items", Json::array({Json{{"productId", "p1"}, {"code", "A1"}, {"name", "ເສື້ອ"},
                                                                          {"price", 50000}, {"qty", 3}}})}},
                                         owner.token);
        // An EXPECT, because the fatal ASSERT forms can only be used in functions that return
        // void.
        EXPECT_EQ(opened.status, 200) << opened.body.toStdString();
        return jsonOf(opened)["session"].value("key", std::string());
    }
    // Closes with the owner's token whoever the row is testing, so a caller who may not close a
    // live does not leave one open.
    static void closeLive(const std::string &key)
    {
        server->post(QStringLiteral("/api/live/sessions/") + QString::fromStdString(key), Json{{"action", "close"}}, owner.token);
    }
    // The code serves both as the document id and as the end of doc_uid, so writing the same code
    // twice in one shop meets the same key.
    static Json ticketDoc(const std::string &code, const Json &ticket)
    {
        return Json{{"doc_uid", shop + "/tickets/" + code}, {"shop", shop}, {"col", "tickets"}, {"doc_id", code},
                    {"payload", ticket.dump()}};
    }
    // Reads the configuration with the given caller's token, so the result is what that caller is
    // shown: the owner and an Admin get the PIN verifiers, a manager and a cashier do not. It
    // needs a caller who can read the record; another shop's owner gets 404.
    static Json configPayload(const ServerAccount &who)
    {
        const Json record = jsonOf(server->get(QStringLiteral("/api/collections/docs/records/%1")
                                                       .arg(QString::fromStdString(configId)),
                                               who.token));
        return Json::parse(record["payload"].get<std::string>());
    }

    static inline std::unique_ptr<ServerProcess> server;
    // cashier and locked have the same role and differ only in the stored staffPerms, so a row
    // where their answers differ shows that the shop's permissions were applied on top of the
    // role.
    static inline ServerAccount owner, admin, manager, cashier, locked, other;
    static inline std::string shop, configId;
};

// Valid ticket codes (check character last), one per use.
const char *const kCodes[] = {"123456789D", "000000001H", "0000000022", "000000003K", "0000000044", "000000005S",
                              "0000000066", "000000007Z", "0000000088", "0000000099", "00000000AA", "00000000BB"};

TEST_F(AccessApi, EveryBackOfficeRouteAndRecordKindAnswersEachCallerByItsRole)
{
    // Moves on with each call so that every caller issues another code; seven callers use seven of
    // the twelve. Being static, it goes on from there if the test is repeated in one process.
    static int codeIndex = 0;
    const QString sf = QStringLiteral("/api/storefront/orders/");
    const QString records = QStringLiteral("/api/collections/%1/records");
    const QString configPath = records.arg("docs") + u'/' + QString::fromStdString(configId);
    const QString ownerPath = records.arg("users") + u'/' + owner.uid;

    // One request and the status each kind of caller must get. send runs anew for every caller and
    // sets up its own sale, order or live, so one caller's success does not change what the next
    // one meets. The order of expect must match callers and names below.
    struct Row
    {
        const char *what;
        std::function<base::HttpReply(const QString &token)> send;
        // owner, admin, manager, cashier, locked cashier, another shop's owner, no token
        int expect[7];
    };
    const Row rows[] = {
            {"purchasing list",
             [&](const QString &t) {
                 // Built by hand because the header names the owner's shop for every caller. The
                 // other shop's owner is therefore refused with 403 here, while the command row
                 // below names no shop and gives that owner 200.
                 base::HttpRequest r;
                 r.method = "GET";
                 r.url = server->url(QStringLiteral("/api/purchasing?page=1"));
                 r.setHeader("X-Vexlo-Shop", owner.shopId.toUtf8());
                 // Without a token the header is left out altogether rather than sent empty.
                 if (!t.isEmpty())
                     r.setHeader("Authorization", t.toUtf8());
                 return server->send(std::move(r));
             },
             {200, 200, 403, 403, 403, 403, 401}},
            {"purchasing command supplier.create",
             [&](const QString &t) {
                 // A new requestId for each caller makes each call a command of its own and not a
                 // repeat of the one before.
                 return server->post(QStringLiteral("/api/purchasing/commands"),
                                     Json{{"requestId", uuidText().toStdString()},
                                          {"action", "supplier.create"},
                                          {"body", {{"name", "ຮ້ານສົ່ງ"}, {"phone", ""}, {"address", ""}, {"creditDays", 30}}}},
                                     t);
             },
             {200, 200, 403, 403, 403, 200, 401}},
            // The till shows its shop's staff by name everywhere (reports, the PIN pad): every
            // member reads the list, which holds no secret.
            {"staff list", [&](const QString &t) { return server->get(QStringLiteral("/api/vexlo/staff"), t); },
             {200, 200, 200, 200, 200, 200, 401}},
            {"open and close a live",
             [&](const QString &t) {
                 const auto opened = server->post(QStringLiteral("/api/live/sessions"),
                                                  Json{{"title", "ໄລບ໌"}, {"holdHours", 24},
                                                       {"items", Json::array({Json{{"productId", "p1"}, {"code", "A1"}, {"name", "ເສື້ອ"},
                                                                                   {"price", 50000}, {"qty", 3}}})}},
                                                  t);
                 // A refused opening is itself the row's answer. Otherwise the answer is that of
                 // the close, so 200 means the caller could do both.
                 if (opened.status != 200)
                     return opened;
                 const std::string key = jsonOf(opened)["session"].value("key", std::string());
                 return server->post(QStringLiteral("/api/live/sessions/") + QString::fromStdString(key),
                                     Json{{"action", "close"}}, t);
             },
             {200, 200, 200, 403, 403, 200, 401}},
            {"storefront link", [&](const QString &t) {
                 // Every caller asks for the same slug. The owner comes first and takes it, its
                 // staff ask for what their shop already has, and the other shop finds it taken:
                 // 409, not 403.
                 return server->post(QStringLiteral("/api/storefront/slug"), Json{{"slug", "shop-" + shop.substr(0, 8)}}, t);
             },
             {200, 200, 200, 403, 403, 409, 401}},
            {"reject an online order",
             [&](const QString &t) {
                 // Another shop's owner gets 404 rather than 403: the order is looked up within
                 // the caller's own shop, where this id does not exist.
                 return server->post(sf + QString::fromStdString(onlineOrder()),
                                     Json{{"action", "reject"}, {"revision", 1}, {"reason", "x"}}, t);
             },
             {200, 200, 200, 200, 403, 404, 401}},
            {"delete online orders in bulk",
             [&](const QString &t) {
                 // Only the status of the whole batch is checked. The other shop's 200 therefore
                 // does not mean that the order, which is not its own, was deleted.
                 return server->post(QStringLiteral("/api/storefront/orders-bulk"),
                                     Json{{"action", "delete"}, {"ids", Json::array({onlineOrder()})}}, t);
             },
             {200, 200, 200, 200, 403, 200, 401}},
            // Every counter numbers its invoices and records online orders: any member's.
            {"hand out document numbers",
             [&](const QString &t) {
                 return server->post(QStringLiteral("/api/docs/numbers"), Json{{"prefix", "INV"}, {"count", 1}}, t);
             },
             {200, 200, 200, 200, 200, 200, 401}},
            {"claim an online order for recording",
             [&](const QString &t) {
                 return server->post(QStringLiteral("/api/storefront/order-claims/") + QString::fromStdString(onlineOrder()),
                                     Json{{"device", "till-" + uuidText().toStdString()}}, t);
             },
             {200, 200, 200, 200, 200, 404, 401}},
            {"read the lives", [&](const QString &t) { return server->get(QStringLiteral("/api/live"), t); },
             {200, 200, 200, 200, 200, 200, 401}},
            // Taking claims and holding them for buyers is the live's counter work: any member's.
            {"claim in a live",
             [&](const QString &t) {
                 // The owner opens a new live for each caller, so every claim meets the full
                 // quantity of 3 and earlier callers cannot have used it up.
                 const std::string key = openLive();
                 const auto r = server->post(QStringLiteral("/api/live/sessions/%1/cf").arg(QString::fromStdString(key)),
                                             Json{{"code", "A1"}, {"name", "ລູກຄ້າ"}, {"phone", "020 5555 1234"}}, t);
                 closeLive(key);
                 return r;
             },
             {200, 200, 200, 200, 200, 404, 401}},
            {"extend a live hold",
             [&](const QString &t) {
                 const std::string key = openLive();
                 // The owner makes the claim, so the row tests the extension alone. A reply
                 // without an id falls back to "x-1", and the row then fails on its status.
                 const Json held = jsonOf(server->post(QStringLiteral("/api/live/sessions/%1/cf").arg(QString::fromStdString(key)),
                                                       Json{{"code", "A1"}, {"name", "ລູກຄ້າ"}}, owner.token));
                 const auto r = server->post(QStringLiteral("/api/live/cfs/")
                                                     + QString::fromStdString(held.value("id", std::string("x-1"))),
                                             Json{{"action", "extend"}, {"hours", 1}}, t);
                 closeLive(key);
                 return r;
             },
             {200, 200, 200, 200, 200, 404, 401}},
            {"read the storefront", [&](const QString &t) { return server->get(QStringLiteral("/api/storefront"), t); },
             {200, 200, 200, 200, 200, 200, 401}},
            {"read an online order", [&](const QString &t) { return server->get(sf + QString::fromStdString(onlineOrder()), t); },
             {200, 200, 200, 200, 200, 404, 401}},
            {"read the assisted orders' catalogue",
             [&](const QString &t) { return server->get(QStringLiteral("/api/storefront/orders-assist"), t); },
             {200, 200, 200, 200, 200, 200, 401}},
            // The gate reads every ticket of its shop; another shop's code is unknown there.
            {"check a ticket at the gate",
             [&](const QString &t) {
                 // In check mode, as opposed to redeem. No ticket with this code has been issued
                 // when the row first runs, so 200 means only that the gate answered; what it
                 // found would be in the verdict.
                 return server->post(QStringLiteral("/api/tickets/scan"), Json{{"code", kCodes[0]}, {"mode", "check"}}, t);
             },
             {200, 200, 200, 200, 200, 200, 401}},
            {"write the shop's change log",
             [&](const QString &t) {
                 // The entry names the owner's shop in its body, so the other shop's owner is
                 // refused with 403. The id is the first 15 characters of a UUID less its two
                 // dashes, 13 in all.
                 return server->post(QStringLiteral("/api/vexlo/audit"),
                                     Json{{"entries", Json::array({Json{{"id", uuidText().left(15).remove(u'-').toStdString()},
                                                                        {"shop", shop}, {"action", "sale.void"}}})}},
                                     t);
             },
             {200, 200, 200, 200, 200, 403, 401}},
            {"vendor console", [&](const QString &t) { return server->get(QStringLiteral("/api/admin/shops"), t); },
             {403, 403, 403, 403, 403, 403, 401}},
            {"read the configuration", [&](const QString &t) { return server->get(configPath, t); },
             {200, 200, 200, 200, 200, 404, 401}},
            {"change a shop setting",
             [&](const QString &t) {
                 // Starts from the owner's full copy, so the one difference from what is stored is
                 // the note. The random text makes it a real change for each caller, since sending
                 // back equal values counts as none.
                 Json p = configPayload(owner);
                 p["receiptNote"] = uuidText().toStdString();
                 return server->patch(configPath, Json{{"payload", p.dump()}}, t);
             },
             {200, 200, 200, 403, 403, 404, 401}},
            {"change staff rights",
             [&](const QString &t) {
                 Json p = configPayload(owner);
                 // The same write as the row above but inside staffPerms, which is what turns the
                 // manager's 200 into 403. The added key is not one of the rights set up for these
                 // tests.
                 p["staffPerms"][manager.uid.toStdString()]["note"] = uuidText().toStdString();
                 return server->patch(configPath, Json{{"payload", p.dump()}}, t);
             },
             {200, 200, 403, 403, 403, 404, 401}},
            {"rewrite a sale's amount",
             [&](const QString &t) {
                 const std::string id = storedSale();
                 // The locked cashier's 403 comes from the rights set to false in SetUpTestSuite,
                 // as the plain cashier with the same role may do this.
                 return server->patch(records.arg("orders") + u'/' + QString::fromStdString(id),
                                      Json{{"payload", Json{{"status", "completed"}, {"finalAmount", 1}}.dump()}}, t);
             },
             {200, 200, 200, 200, 403, 404, 401}},
            {"delete a sale",
             [&](const QString &t) {
                 return server->del(records.arg("orders") + u'/' + QString::fromStdString(storedSale()), t);
             },
             {204, 204, 204, 204, 403, 404, 401}},
            {"add stock",
             [&](const QString &t) {
                 // A positive movement that names no sale is new stock, which a cashier may not
                 // add. The body names no shop, so the other owner adds to its own and gets 200.
                 return server->post(records.arg("stock_moves"),
                                     Json{{"product", "p1"}, {"delta", 500}, {"movementKey", uuidText().toStdString()}}, t);
             },
             {200, 200, 200, 403, 403, 200, 401}},
            {"take stock out",
             [&](const QString &t) {
                 // The same route with a negative delta is open to every member, the locked
                 // cashier included, because selling takes stock out.
                 return server->post(records.arg("stock_moves"),
                                     Json{{"product", "p1"}, {"delta", -1}, {"movementKey", uuidText().toStdString()}}, t);
             },
             {200, 200, 200, 200, 200, 200, 401}},
            {"issue a paid ticket with no sale",
             [&](const QString &t) {
                 const std::string code = kCodes[codeIndex++ % std::size(kCodes)];
                 // Type and price agree with the configured t1, so what is missing is a stored
                 // sale behind batch BX, and only that keeps the cashiers out.
                 Json doc = ticketDoc(code, Json{{"code", code}, {"typeId", "t1"}, {"kind", "entry"}, {"price", 20000},
                                                 {"status", "valid"}, {"batch", "BX"}});
                 doc.erase("shop"); // each caller's own shop
                 doc["doc_uid"] = "tickets/" + uuidText().toStdString(); // unique for each write
                 return server->post(records.arg("docs"), doc, t);
             },
             {200, 200, 200, 403, 403, 200, 401}},
            {"rename the owner",
             [&](const QString &t) { return server->patch(ownerPath, Json{{"name", uuidText().toStdString()}}, t); },
             {200, 403, 403, 403, 403, 404, 401}},
    };
    // Must stay in the order of the expect columns. There is no seventh account: index 6 sends an
    // empty token.
    const ServerAccount *callers[] = {&owner, &admin, &manager, &cashier, &locked, &other};
    const char *names[] = {"owner", "admin", "manager", "cashier", "locked cashier", "another shop", "no token"};
    for (const Row &row : rows) {
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(std::string(row.what) + " as " + names[i]);
            const base::HttpReply r = row.send(i < 6 ? callers[i]->token : QString());
            EXPECT_EQ(r.status, row.expect[i]) << r.body.toStdString();
        }
    }
}

TEST_F(AccessApi, AStoredRecordKeepsItsKindShopAndKeys)
{
    // The trick: a cashier turns the configuration into a note, edits it, and turns it back.
    const QString path = QStringLiteral("/api/collections/docs/records/") + QString::fromStdString(configId);
    // Each patch changes just one of the four fields that say what the record is and whose it is,
    // so none can hide behind the refusal of another.
    for (const Json &change : {Json{{"col", "notes"}}, Json{{"doc_uid", shop + "/notes/main"}},
                               Json{{"doc_id", "other"}}, Json{{"shop", other.shopId.toStdString()}}}) {
        SCOPED_TRACE(change.dump());
        const auto r = server->patch(path, change, cashier.token);
        EXPECT_EQ(r.status, 403) << r.body.toStdString();
    }
    // Not the owner either: a print job stays a print job, a sale keeps its id.
    const auto job = server->createRecord("docs",
                                          Json{{"doc_uid", shop + "/notes/n1"}, {"shop", shop}, {"col", "notes"},
                                               {"doc_id", "n1"}, {"payload", Json{{"sentBy", "forged"}}.dump()}},
                                          cashier.token);
    // The note was made by a cashier, but the patch comes from the owner, so the refusal is about
    // changing the kind and not about the caller's role.
    EXPECT_EQ(server->patch(QStringLiteral("/api/collections/docs/records/") + QString::fromStdString(job["id"]),
                            Json{{"col", "print_jobs"}}, owner.token)
                      .status,
              403);
    const std::string sale = storedSale();
    // The owner may rewrite a sale's payload, as the route table shows, yet not its order_uid,
    // which its stock movements refer to.
    EXPECT_EQ(server->patch(QStringLiteral("/api/collections/orders/records/") + QString::fromStdString(sale),
                            Json{{"order_uid", "POS-other"}}, owner.token)
                      .status,
              403);
    // Sending the values it has is no change.
    const Json config = jsonOf(server->get(path, owner.token));
    // Naming the key fields is not refused, only changing them is. The payload goes back as the
    // very text that was read.
    const auto same = server->patch(path, Json{{"col", "config"}, {"doc_uid", shop + "/config/main"}, {"doc_id", "main"},
                                               {"shop", shop}, {"payload", config["payload"]}},
                                    owner.token);
    EXPECT_EQ(same.status, 200) << same.body.toStdString();
}

TEST_F(AccessApi, StockComesBackOnlyAsTheInverseOfItsSalesOwnMovements)
{
    const std::string orderId = "POS-" + uuidText().toStdString();
    storedSale(orderId);
    const QString moves = QStringLiteral("/api/collections/stock_moves/records");
    // Posts one movement and returns its status. The key is new each time, so equal amounts are
    // separate movements and not repeats; with an empty sale the field is left out.
    auto move = [&](const ServerAccount &who, double delta, const std::string &sale) {
        Json body{{"product", "p9"}, {"delta", delta}, {"movementKey", uuidText().toStdString()}};
        if (!sale.empty())
            body["sale"] = sale;
        return server->post(moves, body, who.token).status;
    };
    EXPECT_EQ(move(cashier, -3, orderId), 200);            // the sale takes 3 out
    EXPECT_EQ(move(cashier, 500, ""), 403);               // no sale named
    EXPECT_EQ(move(cashier, 500, "POS-nothing"), 403);    // no such sale
    // The named sale exists and took 3 out, so it is the amount that is refused here, not the
    // reference.
    EXPECT_EQ(move(cashier, 500, orderId), 403);          // more than the sale took
    // Asks for exactly the 3 that could come back, so only the missing rights can refuse it. As
    // nothing is stored, the cashier can still return all 3 below.
    EXPECT_EQ(move(locked, 3, orderId), 403);             // neither sale.void nor sale.edit
    // Of the 3 taken out, 2 come back here and 1 on the next line. That leaves 0, so one more unit
    // is refused.
    EXPECT_EQ(move(cashier, 2, orderId), 200);            // its void or edit puts back what it took
    EXPECT_EQ(move(cashier, 1, orderId), 200);
    EXPECT_EQ(move(cashier, 1, orderId), 403);            // and no more
    EXPECT_EQ(move(manager, 500, ""), 200);               // stock.manage adds stock
}

// Returns of one sale sent at once by several counters are judged one after the other: of
// eight returns of one unit against a sale that took three, three are stored.
TEST_F(AccessApi, StockReturnsOfOneSaleSentAtOnceNeverPutBackMoreThanItTook)
{
    const std::string orderId = "POS-" + uuidText().toStdString();
    storedSale(orderId);
    const QString moves = QStringLiteral("/api/collections/stock_moves/records");
    const Json out{{"product", "p8"}, {"delta", -3}, {"sale", orderId}, {"movementKey", uuidText().toStdString()}};
    // The movement out has to be stored before the returns start, or they would have nothing to be
    // measured against; hence ASSERT.
    ASSERT_EQ(server->post(moves, out, cashier.token).status, 200);
    // Declared before the tasks so that it outlives them, as their requests run on it.
    QNetworkAccessManager nam;
    std::vector<QCoro::Task<base::HttpReply>> sending;
    for (int i = 0; i < 8; ++i) {
        base::HttpRequest r;
        r.method = "POST";
        r.url = server->url(moves);
        r.setJson(Json{{"product", "p8"}, {"delta", 1}, {"sale", orderId}, {"movementKey", uuidText().toStdString()}});
        r.setHeader("Authorization", cashier.token.toUtf8());
        // The tasks are only collected here and awaited in the next loop, so the eight requests
        // are under way together instead of one after the other.
        sending.push_back(base::send(nam, std::move(r)));
    }
    int stored = 0, refused = 0;
    for (auto &t : sending) {
        // Which of the eight succeed depends on the order the server takes them in, so only the
        // numbers are counted. A status other than 200 or 403, such as a server error under load,
        // fails the test.
        const base::HttpReply r = testsupport::run(std::move(t));
        if (r.status == 200)
            ++stored;
        else if (r.status == 403)
            ++refused;
        else
            ADD_FAILURE() << r.status << " " << r.body.toStdString();
    }
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(refused, 5);
    // Reads back what was really stored instead of relying on the replies. The filter holds quotes
    // and an equals sign, so it is percent-encoded, and a page of 100 has room for all nine
    // movements sent.
    const Json listed = jsonOf(server->get(
            moves + "?perPage=100&filter="
                    + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString("sale=\"" + orderId + "\""))),
            owner.token));
    double sum = 0;
    for (const Json &m : listed["items"])
        sum += m["delta"].get<double>();
    // One movement out and three returns make 4 records, and -3 + 1 + 1 + 1 = 0.
    EXPECT_EQ(listed["items"].size(), 4u);
    EXPECT_EQ(sum, 0);
}

TEST_F(AccessApi, ATicketComesFromItsSaleAndAUsedOrDeletedOneStaysFinal)
{
    const QString docs = QStringLiteral("/api/collections/docs/records");
    // Every ticket built here claims to be valid; the cases differ in code, type, price and batch,
    // which are what the server checks against the sale and the configuration.
    auto ticket = [](const std::string &code, const std::string &type, int price, const std::string &batch) {
        return Json{{"code", code},      {"typeId", type}, {"kind", "entry"}, {"price", price},
                    {"status", "valid"}, {"batch", batch}, {"issuedMs", 1735689600000}};
    };
    // A paid ticket with its sale stored first, listing its code: the cashier sells it.
    const std::string sold = "00000000CC";
    // The sale has to be stored before its ticket. Its id ends in the ticket's batch, B1, and its
    // list holds the one code that may be issued on it.
    server->createRecord("orders",
                         Json{{"order_uid", "TKT-B1"},
                              {"payload", Json{{"status", "completed"}, {"tickets", Json::array({sold})}}.dump()}},
                         cashier.token);
    const auto issued = server->post(docs, ticketDoc(sold, ticket(sold, "t1", 20000, "B1")), cashier.token);
    ASSERT_EQ(issued.status, 200) << issued.body.toStdString();
    // A free type's ticket needs no sale; a wrong price, an unknown type or a code the sale
    // does not list is no sale of the shop's.
    EXPECT_EQ(server->post(docs, ticketDoc("00000000DX", ticket("00000000DX", "t0", 0, "B2")), cashier.token).status, 200);
    // t1 costs 20000, so a price of 0 does not make it a free ticket. The next case uses t9, which
    // the configuration does not have, and the last has the right type and price but a code
    // missing from TKT-B1.
    EXPECT_EQ(server->post(docs, ticketDoc("00000000EE", ticket("00000000EE", "t1", 0, "B1")), cashier.token).status, 403);
    EXPECT_EQ(server->post(docs, ticketDoc("00000000FZ", ticket("00000000FZ", "t9", 0, "B1")), cashier.token).status, 403);
    EXPECT_EQ(server->post(docs, ticketDoc("00000000GG", ticket("00000000GG", "t1", 20000, "B1")), cashier.token).status,
              403);

    // Redeemed, then deleted and written anew as valid: it stays used.
    const Json scan{{"code", sold}, {"mode", "redeem"}};
    // The first redemption answers "ok" and marks the ticket used. The same scan is sent again
    // below to see whether that mark has survived.
    EXPECT_EQ(jsonOf(server->post(QStringLiteral("/api/tickets/scan"), scan, cashier.token))["verdict"], "ok");
    const std::string id = jsonOf(issued)["id"];
    const QString one = docs + u'/' + QString::fromStdString(id);
    EXPECT_EQ(server->del(one, owner.token).status, 204);
    // Even the owner cannot write the code anew after the delete: the answer is 400, so the
    // deleted record still holds its key.
    EXPECT_EQ(server->post(docs, ticketDoc(sold, ticket(sold, "t1", 20000, "B1")), owner.token).status, 400);
    // The status of this patch is left open on purpose of the next check: whether it is refused or
    // accepted, the gate must still say "used".
    server->patch(one, Json{{"deleted", false}, {"payload", ticket(sold, "t1", 20000, "B1").dump()}}, owner.token);
    EXPECT_EQ(jsonOf(server->post(QStringLiteral("/api/tickets/scan"), scan, cashier.token))["verdict"], "used");
    // A valid ticket deleted is void at the gate.
    const Json free{{"code", "00000000DX"}, {"mode", "redeem"}};
    // The record id of the free ticket was not kept when it was issued, so it is looked up by its
    // code.
    const Json freeList = jsonOf(server->get(docs + QStringLiteral("?filter=") +
                                                     QString::fromLatin1(QUrl::toPercentEncoding(
                                                             QStringLiteral("doc_id=\"00000000DX\""))),
                                             owner.token));
    EXPECT_EQ(server->del(docs + u'/' + QString::fromStdString(freeList["items"][0]["id"]), owner.token).status, 204);
    EXPECT_EQ(jsonOf(server->post(QStringLiteral("/api/tickets/scan"), free, cashier.token))["verdict"], "voided");
}

TEST_F(AccessApi, PinVerifiersReachNoStaffTokenAndSurviveTheirWrites)
{
    for (const ServerAccount *who : {&manager, &cashier}) {
        const Json pins = configPayload(*who)["staffPins"];
        // An ASSERT, because pins is const and indexing a const object by a missing key is not
        // allowed. It also keeps the next check from passing merely because the entry is gone.
        ASSERT_TRUE(pins.contains(owner.uid.toStdString()));
        EXPECT_FALSE(pins[owner.uid.toStdString()].contains("pin"));
        EXPECT_EQ(pins[owner.uid.toStdString()]["name"], "Owner");
    }
    const QString list = QStringLiteral("/api/collections/docs/records?filter=")
            + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("col=\"config\"")));
    // The list route is a second way to the same record, so the raw body is searched for any trace
    // of a verifier.
    EXPECT_FALSE(server->get(list, cashier.token).body.contains("pbkdf2"));
    EXPECT_EQ(configPayload(admin)["staffPins"][owner.uid.toStdString()]["pin"], kVerifier);

    // A manager's settings change sends the entries as it read them: the verifier stays.
    const QString path = QStringLiteral("/api/collections/docs/records/") + QString::fromStdString(configId);
    // The manager's copy has no pin in the owner's entry. Stored as sent, it would wipe the
    // verifier, so the server has to put back the one it holds.
    Json p = configPayload(manager);
    p["receiptNote"] = "ຂອບໃຈ";
    const auto r = server->patch(path, Json{{"payload", p.dump()}}, manager.token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The reply to a write carries the record too and must be stripped like a read.
    EXPECT_FALSE(r.body.contains("pbkdf2"));
    EXPECT_EQ(configPayload(owner)["staffPins"][owner.uid.toStdString()]["pin"], kVerifier);

    // An Admin's device writes back its copy, whose entries hold the mark of verifiers kept in
    // its credential store (or no `pin` at all): the server's verifiers stay, and a mark with
    // no verifier behind it is not stored.
    for (const ServerAccount *who : {&owner, &admin}) {
        // Both callers are shown the verifiers, so their copies start out complete. The first
        // patch replaces the pin with the mark, the second leaves it out, and after each the
        // stored verifier must be unchanged.
        Json sent = configPayload(*who);
        sent["staffPins"][owner.uid.toStdString()]["pin"] = "held-on-device";
        sent["staffPins"]["unknown-uid"] = Json{{"name", "X"}, {"role", "Cashier"}, {"pin", "held-on-device"}};
        ASSERT_EQ(server->patch(path, Json{{"payload", sent.dump()}}, who->token).status, 200);
        const Json pins = configPayload(owner)["staffPins"];
        EXPECT_EQ(pins[owner.uid.toStdString()]["pin"], kVerifier);
        // The unknown entry has no stored verifier for the mark to stand for, so it is kept
        // without a pin instead of with the mark as its value.
        EXPECT_FALSE(pins["unknown-uid"].contains("pin"));
        sent["staffPins"][owner.uid.toStdString()].erase("pin");
        ASSERT_EQ(server->patch(path, Json{{"payload", sent.dump()}}, who->token).status, 200);
        EXPECT_EQ(configPayload(owner)["staffPins"][owner.uid.toStdString()]["pin"], kVerifier);
    }

    // A one-salt hash is never stored anew, not even by the owner.
    Json legacy = configPayload(owner);
    // The value is 64 letters with none of the parts that kVerifier separates by "$". The owner
    // may change PIN entries, so the answer is 400, about the value, and not 403.
    legacy["staffPins"][admin.uid.toStdString()] =
            Json{{"name", "A"}, {"role", "Admin"}, {"pin", std::string(64, 'a')}};
    EXPECT_EQ(server->patch(path, Json{{"payload", legacy.dump()}}, owner.token).status, 400);
}

TEST_F(AccessApi, NoStaffAccountChangesOrDeletesTheOwner)
{
    ServerProcess own; // its own server: the owner's record is at stake
    const ServerAccount boss = own.createShopOwner();
    const ServerAccount staffAdmin = own.createStaff(boss, QStringLiteral("Admin"));
    const QString path = QStringLiteral("/api/collections/users/records/") + boss.uid;
    // Tried with a role, with a harmless phone number and with a delete, so the rule covers the
    // whole record and not just the fields that give rights.
    EXPECT_EQ(own.patch(path, Json{{"role", "Cashier"}}, staffAdmin.token).status, 403);
    EXPECT_EQ(own.patch(path, Json{{"phone", "020"}}, staffAdmin.token).status, 403);
    EXPECT_EQ(own.del(path, staffAdmin.token).status, 403);
    // signIn throws when it fails, so this shows that the account and its password still work
    // after the three attempts.
    EXPECT_NO_THROW(own.signIn(boss.email, boss.password));
    EXPECT_EQ(jsonOf(own.get(path, boss.token))["role"], "Admin");
    // The owner still manages its staff, and its staff Admin the other staff.
    const ServerAccount clerk = own.createStaff(boss, QStringLiteral("Cashier"));
    // The same staff Admin may change a clerk's role, so the refusals above come from whose record
    // it is and not from a lack of rights over users.
    EXPECT_EQ(own.patch(QStringLiteral("/api/collections/users/records/") + clerk.uid, Json{{"role", "Manager"}},
                        staffAdmin.token)
                      .status,
              200);
}

TEST_F(AccessApi, VendorRightsGoToAnAccountNamedOutOfBandNeverToAnAddress)
{
    ServerProcess::Options o;
    o.vendors = {QStringLiteral("ops@vendor.la")};
    ServerProcess own(o);
    // Signing up the address a vendor uses gives nothing.
    const ServerAccount squatter = own.createShopOwner(QStringLiteral("staff@vendor.la"));
    EXPECT_EQ(own.get(QStringLiteral("/api/admin/shops"), squatter.token).status, 403);
    const ServerAccount vendor = own.createVendor(); // named by its id at the next start
    // The default is false, so a record without the field fails the check.
    EXPECT_EQ(vendor.record.value("superAdmin", false), true);
    EXPECT_EQ(own.get(QStringLiteral("/api/admin/shops"), vendor.token).status, 200);
    // Signs in again instead of using the old token, so the check covers rights that a new sign-in
    // might have picked up once a vendor exists.
    EXPECT_EQ(own.get(QStringLiteral("/api/admin/shops"), own.signIn(squatter.email, squatter.password).token).status,
              403);
}

} // namespace
