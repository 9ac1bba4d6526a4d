// The purchasing endpoints over HTTP: the documents' flow, revisions, request ids, shop scope
// and paging.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerFault;
using testsupport::ServerProcess;

// All commands share this one address; the action field of the body tells them apart.
const QString kCommands = QStringLiteral("/api/purchasing/commands");

// The braces are left out because QUuid::toString would add them by default.
QString newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The server and shop a are shared by the whole suite, so records pile up from test to test. A
// test that counts everything in a shop, or needs it empty, makes an account of its own.
class PurchasingApi : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        a = server->createShopOwner();
    }
    static void TearDownTestSuite() { server.reset(); }
    // Runs even when a test stops early at a failed assertion, so a fault it had set cannot spoil
    // the next test on the shared server.
    void TearDown() override { server->clearFaults(); }

    // The default argument is evaluated anew at each call, so every command gets a fresh request
    // id. Only a test of repeats passes an id itself.
    static base::HttpReply send(const ServerAccount &who, const QString &action, const Json &body,
                                const QString &requestId = newRequestId())
    {
        return server->post(kCommands,
                            Json{{"requestId", requestId.toStdString()}, {"action", action.toStdString()}, {"body", body}},
                            who.token);
    }
    // Sends a command that must be accepted; its reply.
    static Json run(const ServerAccount &who, const QString &action, const Json &body)
    {
        // A refusal throws with the action, status and body, so the test ends at the command that
        // failed instead of later, on an id that never came. Tests that expect a refusal call send
        // instead.
        const base::HttpReply r = send(who, action, body);
        if (r.status != 200)
            throw std::runtime_error(action.toStdString() + " " + std::to_string(r.status) + " " + r.body.toStdString());
        return r.json().value_or(Json());
    }
    // Reads from page 1 until the server says there is no more, keeping the server's order across
    // the pages.
    static std::vector<Json> records(const ServerAccount &who)
    {
        std::vector<Json> out;
        for (int page = 1;; ++page) {
            const Json j = server->get(QStringLiteral("/api/purchasing?page=%1").arg(page), who.token).json().value();
            for (const Json &item : j["items"])
                out.push_back(item);
            if (!j["more"].get<bool>())
                return out;
        }
    }
    // Fetches all pages again at each call, so it shows the stored state of that moment; copies
    // read earlier do not change. An unknown id gives a null Json.
    static Json byId(const ServerAccount &who, const std::string &id)
    {
        for (const Json &r : records(who))
            if (r["id"] == id)
                return r;
        return Json();
    }
    // Keeps the order of records(), oldest first, so back() is the newest of its kind.
    static std::vector<Json> ofKind(const ServerAccount &who, const std::string &kind)
    {
        std::vector<Json> out;
        for (const Json &r : records(who))
            if (r["kind"] == kind)
                out.push_back(r);
        return out;
    }
    // Returns the id only. The default name is used again and again in the same shop, which the
    // server accepts.
    static std::string supplier(const ServerAccount &who, const std::string &name = "Lao Supply")
    {
        return run(who, "supplier.create", Json{{"name", name}, {"phone", ""}, {"address", ""}, {"creditDays", 30}})["id"];
    }
    // A quick purchase of `quantity` × `unitCost` of product "P1", `pay` paid now; the invoice.
    static Json quickInvoice(const ServerAccount &who, qint64 quantity, qint64 unitCost, qint64 pay)
    {
        // Each call makes a new supplier. The reply is used only for its invoiceId; the invoice is
        // then read back, so the tests check stored figures and not the command's answer.
        const Json reply = run(who, "purchase.quick",
                               Json{{"supplierId", supplier(who)},
                                    {"lines", Json::array({Json{{"productId", "P1"}, {"quantity", quantity}, {"unitCost", unitCost}}})},
                                    {"payAmount", pay},
                                    {"dueMs", 0}});
        return byId(who, reply["invoiceId"]);
    }

    // Static because the suite's set-up and the static helpers use them without a test object. The
    // server exists only between SetUpTestSuite and TearDownTestSuite.
    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a;
};

TEST_F(PurchasingApi, OrderIsReceivedInPartsInvoicedPaidReturnedAndCredited)
{
    const std::string sup = supplier(a);
    const std::string poId = run(a, "po.create",
                                 Json{{"supplierId", sup},
                                      {"lines", Json::array({Json{{"productId", "P7"}, {"quantity", 10}, {"unitCost", 100}, {"name", "Rice"}}})},
                                      {"note", ""}})["id"];
    Json po = byId(a, poId);
    EXPECT_EQ(po["status"], "draft");
    EXPECT_EQ(po["revision"], 1);
    EXPECT_EQ(po["supplierName"], "Lao Supply");
    // Every accepted change raises a record's revision by one, and a command must name the current
    // one: the order is at 1 here, at 2 for the first receipt and at 3 for the second.
    run(a, "po.approve", Json{{"id", poId}, {"revision", 1}});
    // Taken from the copy read before the approval. The line id stays the same through the later
    // revisions, and the receipt's own line answers to it as well.
    const std::string lineId = po["lines"][0]["lineId"];

    const std::string first = run(a, "receipt.create",
                                  Json{{"poId", poId}, {"revision", 2}, {"lines", Json::array({Json{{"lineId", lineId}, {"quantity", 4}}})}})["id"];
    po = byId(a, poId);
    EXPECT_EQ(po["status"], "partial");
    EXPECT_EQ(po["lines"][0]["received"], 4);
    // More than is still open is refused.
    EXPECT_EQ(send(a, "receipt.create", Json{{"poId", poId}, {"revision", 3},
                                            {"lines", Json::array({Json{{"lineId", lineId}, {"quantity", 7}}})}}).status, 400);
    // Four of ten were received, so six are open: the seven above were one too many and these six
    // close the order. The revision is still 3, as the refused command did not count.
    run(a, "receipt.create", Json{{"poId", poId}, {"revision", 3}, {"lines", Json::array({Json{{"lineId", lineId}, {"quantity", 6}}})}});
    EXPECT_EQ(byId(a, poId)["status"], "received");

    // The stock went to the devices as deltas of the product.
    const Json moves = server->get("/api/collections/stock_moves/records?perPage=100", a.token).json().value();
    // Adds up the moves of P7 only, since other tests of the suite move P1 in the same shop. The
    // two receipts give 4 + 6 = 10.
    qint64 received = 0;
    for (const Json &m : moves["items"])
        if (m["product"] == "P7")
            received += m["delta"].get<qint64>();
    EXPECT_EQ(received, 10);

    // The first receipt alone: 4 units at 100 make 400. The line's name was given on the order and
    // is carried over to the receipt.
    Json receipt = byId(a, first);
    EXPECT_EQ(receipt["total"], 400);
    EXPECT_EQ(receipt["lines"][0]["name"], "Rice");
    const std::string invoiceId = run(a, "invoice.create",
                                      Json{{"receiptId", first}, {"revision", 1}, {"number", "B-1"}, {"dueMs", 0}})["id"];
    EXPECT_EQ(byId(a, first)["invoiced"], true);
    // Invoicing raised the receipt to revision 2, and that is what is sent here. The 400 therefore
    // comes from the existing invoice; a stale revision would be answered with 409.
    EXPECT_EQ(send(a, "invoice.create", Json{{"receiptId", first}, {"revision", 2}, {"number", "B-2"}, {"dueMs", 0}}).status,
              400); // one invoice per receipt
    run(a, "payment.create", Json{{"invoiceId", invoiceId}, {"revision", 1}, {"amount", 400}, {"reference", "T1"}});
    Json invoice = byId(a, invoiceId);
    EXPECT_EQ(invoice["paid"], 400);
    EXPECT_EQ(invoice["status"], "paid");

    // Goods can go back after the receipt is invoiced and paid. The return names the receipt's
    // revision, still 2 after the refused second invoice.
    const std::string returnId = run(a, "return.create",
                                     Json{{"receiptId", first}, {"revision", 2}, {"reason", "broken"},
                                          {"lines", Json::array({Json{{"lineId", lineId}, {"quantity", 1}}})}})["id"];
    EXPECT_EQ(byId(a, first)["lines"][0]["returned"], 1);
    // The revision here belongs to the return, which is new and so at 1, not to the invoice, which
    // the payment has already raised to 2.
    run(a, "credit.create", Json{{"returnId", returnId}, {"revision", 1}, {"invoiceId", invoiceId}, {"number", "CN-1"}});
    // One unit at 100 is credited on an invoice of 400 that is fully paid. The supplier now owes
    // 100 back, which turns "paid" into "credit_balance".
    invoice = byId(a, invoiceId);
    EXPECT_EQ(invoice["credited"], 100);
    EXPECT_EQ(invoice["status"], "credit_balance");
    EXPECT_EQ(byId(a, returnId)["credited"], true);
}

TEST_F(PurchasingApi, InvoiceFiguresFollowPaymentsCreditsRefundsAndReversals)
{
    // 10 units at 100 make 1000, of which 300 is paid at once. That first payment is part of the
    // purchase, so the invoice still starts at revision 1.
    const Json invoice = quickInvoice(a, 10, 100, 300);
    const std::string id = invoice["id"];
    EXPECT_EQ(invoice["total"], 1000);
    EXPECT_EQ(invoice["paid"], 300);
    const std::string receiptId = invoice["receiptId"];
    const std::string lineId = byId(a, receiptId)["lines"][0]["lineId"];

    // 300 + 700 settles the invoice in full. The payment's id is kept because this is the one
    // reversed below.
    const std::string second = run(a, "payment.create", Json{{"invoiceId", id}, {"revision", 1}, {"amount", 700}, {"reference", "T2"}})["id"];
    const std::string returnId = run(a, "return.create",
                                     Json{{"receiptId", receiptId}, {"revision", 1}, {"reason", "late"},
                                          {"lines", Json::array({Json{{"lineId", lineId}, {"quantity", 2}}})}})["id"];
    run(a, "credit.create", Json{{"returnId", returnId}, {"revision", 1}, {"invoiceId", id}, {"number", "CN-2"}});
    EXPECT_EQ(byId(a, id)["status"], "credit_balance");
    // A refund beyond what the supplier owes back is refused.
    EXPECT_EQ(send(a, "refund.create", Json{{"invoiceId", id}, {"revision", 3}, {"amount", 201}, {"reference", "R"}}).status, 400);
    // Paid 1000 and credited 2 * 100 = 200 against a total of 1000 leave 200 to refund, so 201 was
    // one too many. The payment and the credit took the invoice to revision 3.
    run(a, "refund.create", Json{{"invoiceId", id}, {"revision", 3}, {"amount", 50}, {"reference", "R1"}});
    // Names the revision of the payment record, not that of the invoice.
    run(a, "payment.reverse", Json{{"id", second}, {"revision", 1}, {"reason", "bank returned it"}});

    // Only the reversed 700 leaves the paid sum; the credit and the refund stand. Still owed is
    // 1000 - 300 - 200 + 50 = 550, so the invoice is unpaid again.
    const Json now = byId(a, id);
    EXPECT_EQ(now["total"], 1000);
    EXPECT_EQ(now["paid"], 300);
    EXPECT_EQ(now["credited"], 200);
    EXPECT_EQ(now["refunded"], 50);
    EXPECT_EQ(now["status"], "unpaid");
    EXPECT_EQ(byId(a, second)["reversed"], true);
    // The reversed payment is kept and flagged, and the reversal is a record of its own with the
    // full amount. The shop is shared, so the newest one is looked at.
    const std::vector<Json> reversals = ofKind(a, "reversal");
    ASSERT_FALSE(reversals.empty());
    EXPECT_EQ(reversals.back()["amount"], 700);
}

TEST_F(PurchasingApi, StaleRevisionIsRefusedAndChangesNothing)
{
    const std::string id = supplier(a, "Before");
    run(a, "supplier.update", Json{{"id", id}, {"revision", 1}, {"name", "After"}, {"creditDays", 7}});
    // The first update moved the supplier to revision 2, so a second writer still holding 1 gets
    // 409 instead of overwriting "After".
    const base::HttpReply r = send(a, "supplier.update", Json{{"id", id}, {"revision", 1}, {"name", "Stale"}, {"creditDays", 1}});
    EXPECT_EQ(r.status, 409);
    EXPECT_FALSE(r.json().value_or(Json())["message"].get<std::string>().empty());
    const Json s = byId(a, id);
    EXPECT_EQ(s["name"], "After");
    EXPECT_EQ(s["creditDays"], 7);
    // Still 2: a refused command does not count as a revision.
    EXPECT_EQ(s["revision"], 2);
}

TEST_F(PurchasingApi, RequestIdMakesARepeatHarmless)
{
    const Json invoice = quickInvoice(a, 2, 500, 0);
    const std::string id = invoice["id"];
    // The same body is sent three times, with revision 1 each time, although the first payment
    // raises the invoice to 2.
    const Json body{{"invoiceId", id}, {"revision", 1}, {"amount", 400}, {"reference", "DROP"}};
    const QString requestId = newRequestId();
    server->addFault(ServerFault{"POST", kCommands, 0, 0, true, -1});
    EXPECT_EQ(send(a, "payment.create", body, requestId).status, 0); // applied, reply lost
    // Without this the repeat could lose its reply too, and there would be no answer to compare.
    server->clearFaults();
    // As a new command this would be stale and get 409. The 200 shows that a known request id is
    // answered from the first run, before the revision matters.
    const base::HttpReply again = send(a, "payment.create", body, requestId);
    ASSERT_EQ(again.status, 200) << again.body.toStdString();
    const base::HttpReply third = send(a, "payment.create", body, requestId);
    EXPECT_EQ(third.json(), again.json()); // answered alike
    EXPECT_EQ(byId(a, id)["paid"], 400);   // stored once
    // The paid sum alone could hide a second payment record, so the records are counted too, and
    // only those of this invoice because the shop is shared.
    int payments = 0;
    for (const Json &p : ofKind(a, "payment"))
        payments += p["invoiceId"] == id ? 1 : 0;
    EXPECT_EQ(payments, 1);

    // A request id stands for one body. The same id with another amount is a conflict; answering
    // it like the first would tell the caller that 100 had been paid.
    Json other = body;
    other["amount"] = 100;
    EXPECT_EQ(send(a, "payment.create", other, requestId).status, 409);
    EXPECT_EQ(byId(a, id)["paid"], 400);
}

TEST_F(PurchasingApi, BadCommandsAreRefusedWithAMessage)
{
    const std::string sup = supplier(a);
    const std::string poId = run(a, "po.create", Json{{"supplierId", sup},
                                                     {"lines", Json::array({Json{{"productId", "P2"}, {"quantity", 1}, {"unitCost", 5}}})}})["id"];
    // This and the next three commands set up what the cases run into: an order that is no longer
    // a draft, a branch with a warehouse, a bound device and an opened product.
    run(a, "po.approve", Json{{"id", poId}, {"revision", 1}});
    const std::string wh = run(a, "warehouse.create", Json{{"name", "Main"}, {"branchId", "main"}})["id"];
    run(a, "inventory.device", Json{{"deviceId", "dev-1"}, {"warehouseId", wh}});
    run(a, "inventory.open", Json{{"productId", "P9"}, {"warehouseId", wh}, {"lines", Json::array()}});

    // The what text only labels a failure, so that the row can be found.
    struct Case
    {
        const char *what;
        QString action;
        Json body;
        int status;
    };
    // Each row is meant to fail for one reason. The approval sends the current revision 2, so it
    // is the status that refuses it; the device is bound again to the very same warehouse, and
    // even that is refused; the creditDays "7" is a string and is not converted. Only the unknown
    // id gives 404.
    const Case cases[] = {
            {"unknown action", "po.destroy", Json::object(), 400},
            {"missing field", "supplier.create", Json{{"creditDays", 1}}, 400},
            {"ill-typed field", "supplier.create", Json{{"name", "X"}, {"creditDays", "7"}}, 400},
            {"quantity 0", "po.create", Json{{"supplierId", sup}, {"lines", Json::array({Json{{"productId", "P"}, {"quantity", 0}, {"unitCost", 1}}})}}, 400},
            {"approve a non-draft", "po.approve", Json{{"id", poId}, {"revision", 2}}, 400},
            {"second warehouse of a branch", "warehouse.create", Json{{"name", "Other"}, {"branchId", "main"}}, 400},
            {"rebinding a device", "inventory.device", Json{{"deviceId", "dev-1"}, {"warehouseId", wh}}, 400},
            {"opening a product twice", "inventory.open", Json{{"productId", "P9"}, {"warehouseId", wh}, {"lines", Json::array()}}, 400},
            {"unknown id", "po.approve", Json{{"id", "nosuchrecord000"}, {"revision", 1}}, 404},
    };
    for (const Case &c : cases) {
        const base::HttpReply r = send(a, c.action, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.toStdString();
        // Checks that there is JSON before looking into it. A refusal must carry a message as
        // text, whatever its cause.
        EXPECT_TRUE(r.json() && (*r.json())["message"].is_string()) << c.what;
    }
    // The command itself is complete, so only the malformed request id can cause the 400.
    const base::HttpReply badId = server->post(
            kCommands, Json{{"requestId", "not-a-uuid"}, {"action", "supplier.create"}, {"body", Json{{"name", "X"}, {"creditDays", 0}}}},
            a.token);
    EXPECT_EQ(badId.status, 400);
}

// Figures within the command's own bounds whose product or sum would leave 64 bits, and stock
// moves of absurd size, are refused whole: no invoice of a wrapped total, no movement sent.
TEST_F(PurchasingApi, TotalsPastTheBoundsAreRefusedNeverWrapped)
{
    // A new shop, so that the empty lists checked after the cases prove that nothing was stored.
    const ServerAccount b = server->createShopOwner();
    const std::string sup = supplier(b);
    auto line = [](qint64 quantity, qint64 unitCost) {
        return Json{{"productId", "P1"}, {"quantity", quantity}, {"unitCost", unitCost}};
    };
    struct Case
    {
        const char *what;
        QString action;
        Json body;
    };
    // 2^32 × 2^32 is 2^64: 0 once wrapped, so the invoice read as paid.
    const qint64 big = qint64(1) << 32;
    // The two lines of the second case are 1000000 * 900000000 = 9 * 10^14 each, within the 10^15
    // accepted at the end, but together 1.8 * 10^15. That is far from 64 bits, so it tests the
    // bound on the sum and not the overflow.
    const Case cases[] = {
            {"product wraps", "purchase.quick",
             Json{{"supplierId", sup}, {"lines", Json::array({line(big, big)})}, {"payAmount", 0}, {"dueMs", 0}}},
            {"sum of lines past the bound", "purchase.quick",
             Json{{"supplierId", sup}, {"lines", Json::array({line(1000000, 900000000), line(1000000, 900000000)})},
                  {"payAmount", 0}, {"dueMs", 0}}},
            {"absurd quantity", "purchase.quick",
             Json{{"supplierId", sup}, {"lines", Json::array({line(1000000000000LL, 1)})}, {"payAmount", 0}, {"dueMs", 0}}},
            {"absurd unit cost", "po.create", Json{{"supplierId", sup}, {"lines", Json::array({line(1, qint64(1) << 51)})}}},
            {"order of a wrapping product", "po.create", Json{{"supplierId", sup}, {"lines", Json::array({line(big, big)})}}},
    };
    for (const Case &c : cases) {
        const base::HttpReply r = send(b, c.action, c.body);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body.toStdString();
    }
    // A status of 400 is not enough: a command that stored part of its work before refusing would
    // show here.
    EXPECT_TRUE(ofKind(b, "invoice").empty());
    EXPECT_TRUE(ofKind(b, "po").empty());
    const Json moves = server->get(QStringLiteral("/api/collections/stock_moves/records?perPage=50"), b.token).json().value();
    EXPECT_EQ(moves["items"].size(), 0u) << "no movement of a refused command reaches the devices";
    // At the bounds themselves it still works.
    const Json invoice = quickInvoice(b, 1000000000, 1000000, 0);
    // 10^9 units at 10^6 make exactly 10^15, so a limit that is off by one would refuse this
    // purchase.
    EXPECT_EQ(invoice["total"], 1000000000000000LL);
    EXPECT_EQ(invoice["status"], "unpaid");
}

TEST_F(PurchasingApi, EveryRequestStaysInTheTokensShop)
{
    const ServerAccount b = server->createShopOwner();
    // Gives shop a a record that would appear in b's list if the shops were mixed.
    supplier(a, "Only A");
    base::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/api/purchasing?page=1");
    req.setHeader("Authorization", a.token.toUtf8());
    // The header names another shop than the token does. The server must refuse that with 403, not
    // ignore the header or follow it.
    req.setHeader("X-Vexlo-Shop", b.shopId.toUtf8());
    EXPECT_EQ(server->send(req).status, 403);
    // The same request object is used again, so the token of a and the shop header of b go along
    // with the command too.
    req.method = "POST";
    req.url = server->url(kCommands);
    req.setJson(Json{{"requestId", newRequestId().toStdString()}, {"action", "supplier.create"},
                     {"body", Json{{"name", "Into B"}, {"creditDays", 0}}}});
    EXPECT_EQ(server->send(req).status, 403);
    EXPECT_TRUE(records(b).empty());
    EXPECT_EQ(server->get("/api/purchasing?page=1", QString()).status, 401);
    // The page must be a whole number from 1 up; "1x" shows that digits followed by something else
    // are not read as 1.
    for (const char *page : {"0", "x", "", "-1", "1x"})
        EXPECT_EQ(server->get(QStringLiteral("/api/purchasing?page=") + page, a.token).status, 400) << page;
}

TEST_F(PurchasingApi, RecordsComeInPagesOfTheConfiguredSize)
{
    // A new shop, so that its 450 suppliers are all the records there are.
    const ServerAccount c = server->createShopOwner();
    for (int i = 0; i < 450; ++i)
        supplier(c, "S" + std::to_string(i));
    std::vector<bool> more;
    std::vector<std::string> names;
    for (int page = 1; page <= 3; ++page) {
        const Json j = server->get(QStringLiteral("/api/purchasing?page=%1").arg(page), c.token).json().value();
        more.push_back(j["more"].get<bool>());
        EXPECT_TRUE(j["enabled"].get<bool>());
        for (const Json &item : j["items"])
            names.push_back(item["name"]);
    }
    // Two pages must leave a rest and the third must hold it, which fits page sizes from 150 to
    // 224.
    EXPECT_EQ(more, (std::vector<bool>{true, true, false}));
    ASSERT_EQ(names.size(), 450u);
    EXPECT_EQ(names.front(), "S0"); // oldest first
    EXPECT_EQ(names.back(), "S449");
}

// Not in the fixture because it needs a server started with other options.
TEST(PurchasingSwitch, OffListsDisabledAndRefusesCommands)
{
    ServerProcess::Options o;
    o.extraArgs = {QStringLiteral("--purchasing"), QStringLiteral("off")};
    ServerProcess off(o);
    const ServerAccount owner = off.createShopOwner();
    // The list still answers with purchasing off and says so in enabled, so a client can tell this
    // apart from an empty shop, while a command gets 403.
    const Json page = off.get("/api/purchasing?page=1", owner.token).json().value();
    EXPECT_FALSE(page["enabled"].get<bool>());
    const base::HttpReply r = off.post(kCommands,
                                       Json{{"requestId", newRequestId().toStdString()}, {"action", "supplier.create"},
                                            {"body", Json{{"name", "X"}, {"creditDays", 0}}}},
                                       owner.token);
    EXPECT_EQ(r.status, 403);
}

} // namespace
