// What a cashier's token may write to the stand-in server: the rights of the till's roles,
// with the owner's per-user overrides, enforced on every record write. A refused change
// stays on the device, parked with the server's message.

#include "base/clock.h"
#include "base/random.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_target.h"
#include "support/async_test.h"
#include "server_till.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using local_core::LocalDb;
using local_core::SyncEngine;

using TillDevice = testsupport::ServerTill;

// Two tills of one shop share one server: ownerTill signs in with the owner's token and
// cashierTill with a staff token. Each has its own database file, so a change passes between them
// through the server alone.
class RoleRules : public testsupport::ServerTillTest
{
protected:
    void SetUp() override
    {
        ServerTillTest::SetUp();
        cashier = server.createStaff(owner, QStringLiteral("Cashier"));
        // The owner's engine gets 2 tries while the cashier's keeps the default, so a cashier's
        // job that parks after one refusal did not simply run out of a lowered limit.
        open(ownerTill, "owner.db", owner.token, 2);
        open(cashierTill, "cashier.db", cashier.token); // the program's own number of tries
    }

    local_core::SyncReport drain(TillDevice &d) { return testsupport::run(d.engine->drain()); }

    // The owner locks the cashier's voids and edits of stored sales.
    void lockCashier()
    {
        // Overrides are keyed by the account's uid, then by the right. Rights not listed here,
        // such as selling, stay as the role gives them.
        const Json perms{{cashier.uid.toStdString(), {{"sale.void", false}, {"sale.edit", false}}}};
        ownerTill.db->documents().putDoc(shop, QStringLiteral("config"), QStringLiteral("main"),
                             {{"shopName", "ຮ້ານນ້ອຍ"}, {"staffPerms", perms}});
        // The lock has to reach the server before the cashier writes, because the server judges by
        // the configuration it holds.
        ASSERT_EQ(drain(ownerTill).pushed, 1);
    }

    // Reads as the owner, so the cashier's rights play no part in what is seen. Gives a null Json
    // when the server has no such order, and expects a reply that parses as JSON.
    Json serverOrder(const QString &orderId)
    {
        const base::HttpReply r = server.get(
                QStringLiteral("/api/collections/orders/records?filter=")
                        + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("order_uid=\"%1\"").arg(orderId))),
                owner.token);
        // Copied, not bound by reference: the parsed reply is a temporary and is gone after this
        // statement.
        const auto items = (*r.json())["items"];
        return items.empty() ? Json() : items[0];
    }

    testsupport::ServerAccount cashier;
    TillDevice ownerTill, cashierTill;
};

TEST_F(RoleRules, ALockedCashiersEditOfASaleIsRefusedAndParksAtOnceOnTheDevice)
{
    lockCashier();
    const QString id = QStringLiteral("POS-1735689600000-c1");
    cashierTill.db->orders().saveSale(sale(id)); // selling is every member's
    // The sale goes up before the edit is made, so the edit reaches the server as a change to a
    // stored sale.
    ASSERT_EQ(drain(cashierTill).pushed, 1);

    cashierTill.db->orders().updateOrderFields(shop, id, {{"finalAmount", 1000.0}});
    const QString next = QStringLiteral("POS-1735689600000-c3");
    cashierTill.db->orders().saveSale(sale(next)); // queued behind the refused edit
    const local_core::SyncReport first = drain(cashierTill);
    // No try of the same change can pass: parked on the first refusal, not after its tries,
    // and the sale behind it still goes.
    EXPECT_EQ(first.pushed, 1);
    // Two jobs went out: the edit parks and the new sale is the one push.
    EXPECT_EQ(first.parked, 1);
    EXPECT_TRUE(first.parkedReason && first.parkedReason->contains(QStringLiteral("403")))
            << first.parkedReason.value_or(QString()).toStdString();
    // The reason has to name the missing right, not just the status, since it is the server's
    // message that is kept with the job.
    EXPECT_TRUE(first.parkedReason && first.parkedReason->contains(QStringLiteral("sale.edit")));
    EXPECT_FALSE(serverOrder(next).is_null());
    // Parked, it is not sent again.
    const local_core::SyncReport second = drain(cashierTill);
    // The parked count is a standing one: it still shows the job from the first drain, while no
    // new failure is added.
    EXPECT_EQ(second.failed, 0);
    EXPECT_EQ(second.parked, 1);
    // Kept, not lost: the device still has its change and its job.
    EXPECT_EQ(cashierTill.db->outbox().outboxCount(), 1);
    // The local row keeps the cashier's 1000 under final_amount; the server's payload, checked
    // below, still says 25000 under finalAmount.
    EXPECT_EQ((*cashierTill.db->orders().orderById(id))["final_amount"], 1000.0);
    // The server's sale is as sold.
    EXPECT_EQ(Json::parse(serverOrder(id)["payload"].get<std::string>())["finalAmount"], 25000.0);
}

TEST_F(RoleRules, ASalesOwnStockComesBackAndNoOtherStockIn)
{
    const QString id = QStringLiteral("POS-1735689600000-c4");
    cashierTill.db->orders().saveSale(sale(id));
    // The sale's stock out and its void's stock back name the sale; a bare stock in does not.
    cashierTill.db->outbox().enqueueStockDelta(shop, QStringLiteral("p1"), -2, {}, id);
    cashierTill.db->outbox().enqueueStockDelta(shop, QStringLiteral("p1"), 2, {}, id);
    cashierTill.db->outbox().enqueueStockDelta(shop, QStringLiteral("p1"), 500);
    const local_core::SyncReport report = drain(cashierTill);
    // Four jobs: the sale, -2 and +2 go through, and the +500 that names no sale is parked.
    EXPECT_EQ(report.pushed, 3) << report.text().toStdString();
    EXPECT_EQ(report.parked, 1);
    EXPECT_TRUE(report.parkedReason && report.parkedReason->contains(QStringLiteral("stock.manage")))
            << report.parkedReason.value_or(QString()).toStdString();
    const base::HttpReply moves = server.get(QStringLiteral("/api/collections/stock_moves/records"), owner.token);
    double sum = 0;
    const Json items = (*moves.json())["items"]; // kept: a loop over a temporary's member dangles
    // Two moves, not three: the refused 500 left no record behind.
    ASSERT_EQ(items.size(), 2u) << moves.body.toStdString();
    for (const Json &m : items) {
        EXPECT_EQ(m["sale"], id.toStdString());
        sum += m["delta"].get<double>();
    }
    // -2 + 2 is exactly 0 in a double, so a plain comparison will do.
    EXPECT_EQ(sum, 0);
}

// Sends raw requests with each token instead of going through a device, so the status is the
// server's own answer and no outbox rule can hide it.
TEST_F(RoleRules, EachWriteNeedsItsRight)
{
    lockCashier();
    const QString id = QStringLiteral("POS-1735689600000-c2");
    ownerTill.db->orders().saveSale(sale(id));
    ASSERT_EQ(drain(ownerTill).pushed, 1);
    // The server's record id, which the record's URL needs, is not the order id the till gave.
    const std::string recordId = serverOrder(id)["id"];
    const QString orderPath = QStringLiteral("/api/collections/orders/records/") + QString::fromStdString(recordId);
    // A void is a new payload with another status. The amount stays 25000, and the owner's row
    // sends this same body and gets 200, so it is the account that decides.
    const Json voided = Json{{"orderId", id.toStdString()}, {"shopId", shop.toStdString()}, {"status", "voided"},
                             {"finalAmount", 25000.0}, {"paymentMethod", "cash"}};
    const std::string shopText = shop.toStdString();
    const QString cashierToken = cashier.token;

    struct Write
    {
        const char *name;
        std::function<base::HttpReply()> send;
        int status;
    };
    const Write writes[] = {
            {"void a sale", [&] { return server.patch(orderPath, {{"payload", voided.dump()}}, cashierToken); }, 403},
            {"mark it deleted", [&] { return server.patch(orderPath, {{"deleted", true}}, cashierToken); }, 403},
            {"delete it", [&] { return server.del(orderPath, cashierToken); }, 403},
            {"add stock",
             [&] {
                 // A positive delta without a sale needs the stock right, while the -2 below
                 // passes. The movement keys differ, so neither write can be taken for a repeat of
                 // the other.
                 return server.post(QStringLiteral("/api/collections/stock_moves/records"),
                                    {{"shop", shopText}, {"product", "p1"}, {"delta", 100}, {"movementKey", "k1"}},
                                    cashierToken);
             },
             403},
            {"take stock out in a sale",
             [&] {
                 return server.post(QStringLiteral("/api/collections/stock_moves/records"),
                                    {{"shop", shopText}, {"product", "p1"}, {"delta", -2}, {"movementKey", "k2"}},
                                    cashierToken);
             },
             200},
            {"overwrite the configuration",
             [&] {
                 // Uses a document other than "main", so the whole configuration collection has to
                 // be guarded and not just the one document that holds the permissions.
                 return server.post(QStringLiteral("/api/collections/docs/records"),
                                    {{"doc_uid", shopText + "/config/other"}, {"shop", shopText}, {"col", "config"},
                                     {"doc_id", "other"}, {"payload", "{}"}},
                                    cashierToken);
             },
             403},
            {"add a member",
             [&] {
                 return server.post(QStringLiteral("/api/collections/docs/records"),
                                    {{"doc_uid", shopText + "/members/m1"}, {"shop", shopText}, {"col", "members"},
                                     {"doc_id", "m1"}, {"payload", "{}"}},
                                    cashierToken);
             },
             200},
            {"the owner voids it", [&] { return server.patch(orderPath, {{"payload", voided.dump()}}, owner.token); },
             200},
    };
    // Rows run in order against the same sale. The owner's void stands last so that the cashier's
    // attempts meet a sale that is still as sold.
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        const base::HttpReply r = w.send();
        EXPECT_EQ(r.status, w.status) << r.body.toStdString();
        // The text tells a refusal over rights from a 403 given for some other cause.
        if (w.status == 403)
            EXPECT_TRUE(r.body.contains("right")) << r.body.toStdString();
    }
}

} // namespace
