// Stock kept in the server's purchasing lots, as a device's store sees it through its pulls:
// opening a product into a warehouse, the device's own sales coming off its warehouse's lots,
// and a lot left below 0 settled from another.

#include "base/clock.h"
#include "support/money_values.h"
#include "base/random.h"
#include "core/catalogue/product.h"
#include "core/stock/stock_ledger.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"
#include "data/sync/sync_links.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace {

using base::Json;

// Runs each test against a server process and one device store opened on a temporary file.
// Commands go to the server over HTTP with the owner's token and change lots there; the device
// learns of them only when a test pulls. A device sale goes the other way: it is booked in the
// local store, pushed by a sync, and then seen in the server's lots. Expected figures are
// therefore checked on both sides, and a pull has to come before each reading of the device's
// stock that follows a command.
class PurchasingLots : public testsupport::TempDirTest
{
protected:
    // The base class goes first because the store's file lies under the test's directory. The
    // account is made before the store is configured, since its shop id picks the shop and its
    // token is what the sync signs in with.
    void SetUp() override
    {
        TempDirTest::SetUp();
        owner = server.createShopOwner();
        repo = testsupport::run(data::PosRepository::open({&clock, &random, nullptr, data::serverSyncLinks(clock)},
                                                          path(QStringLiteral("till.db"))));
        shop = &repo->forShop(owner.shopId);
        shop->configureSync(server.baseUrl(), owner.token);
    }
    // Sync is stopped while the repository still exists; after the reset the shop pointer must not
    // be used.
    void TearDown() override
    {
        shop->stopSync();
        repo.reset();
    }

    // Posts one purchasing command under a fresh request id, so two calls with the same body are
    // still two requests. A status other than 200 marks the test as failed but does not stop it,
    // and a body that is not JSON comes back as an empty Json.
    Json command(const char *action, const Json &body)
    {
        const base::HttpReply r = server.post(
                QStringLiteral("/api/purchasing/commands"),
                Json{{"requestId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"action", action}, {"body", body}},
                owner.token);
        EXPECT_EQ(r.status, 200) << action << " " << r.body.toStdString();
        return r.json().value_or(Json());
    }
    // Finds a lot's stock row by its code, skipping rows of other kinds in the same list. Only the
    // first page is asked for, so the lot has to be on it. An unknown code gives an empty Json.
    Json balance(const std::string &lotCode)
    {
        const Json page = server.get(QStringLiteral("/api/purchasing?page=1"), owner.token).json().value();
        for (const Json &r : page["items"])
            if (r["kind"] == "balance" && r["lotCode"] == lotCode)
                return r;
        return Json();
    }
    // Tells whether the sale of 15 has reached the server, by looking for a stock move from this
    // device with a delta of -15. The number is fixed to the sale booked in the first test, so
    // changing one means changing the other. A reply without items reads as not there yet, which
    // lets the caller poll.
    bool saleOnServer()
    {
        const Json moves = server.get(QStringLiteral("/api/collections/stock_moves/records?perPage=100"), owner.token)
                                   .json()
                                   .value_or(Json());
        for (const Json &m : moves.value("items", Json::array()))
            if (m.value("device", std::string()) == shop->stockDeviceId().toStdString() && m.value("delta", 0.0) == -15)
                return true;
        return false;
    }
    // Pulls before reading, so the figure is what the server last gave the device. It reads the
    // product "rice" only, and that product must already be in the catalogue because the result is
    // dereferenced unchecked.
    qint64 stockAfterPull()
    {
        testsupport::run(shop->pullNow());
        return shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->stock;
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    // The repository is opened with the addresses of this clock and of the random source, so both
    // are declared ahead of it and outlive it. The value is midnight UTC on 2025-01-01.
    base::ManualClock clock{1735689600000};
    base::SeededRandom random{7};
    std::unique_ptr<data::PosRepository> repo;
    // Points at the shop obtained from the repository; it is not owned here and is null until
    // SetUp has run.
    data::PosRepository *shop = nullptr;
};

// Follows one shortfall through its whole life. Lot OPEN starts at 12 and a sale of 15 takes it to
// -3; lot B brings 5, so the warehouse holds 2; settling moves 3 from B to OPEN, leaving 0 and 2.
// The total is 2 before and after the settlement.
TEST_F(PurchasingLots, DeviceSalesComeOffItsWarehouseLotsAndASecondLotSettlesTheShortfall)
{
    core::Product rice(QStringLiteral("rice"), QStringLiteral("Rice"), testmoney::kip(10000), QString(), QString());
    rice.trackStock = true;
    rice.stock = 12;
    shop->catalogue().saveProduct(rice);
    // The product has to be on the server before inventory.open can name it.
    testsupport::run(shop->syncNow());
    ASSERT_FALSE(shop->lastError()) << shop->lastError()->toStdString();

    const std::string wh = command("warehouse.create", Json{{"name", "Main"}, {"branchId", "main"}})["id"];
    // Ties the device to the warehouse, which is what makes its later sale come off that
    // warehouse's lots.
    command("inventory.device", Json{{"deviceId", shop->stockDeviceId().toStdString()}, {"warehouseId", wh}});
    // The opening lot holds the same 12 the device already counted, so the pull that follows must
    // leave the stock unchanged rather than add to it.
    command("inventory.open", Json{{"productId", "rice"},
                                   {"warehouseId", wh},
                                   {"lines", Json::array({Json{{"warehouseId", wh}, {"quantity", 12}, {"code", "OPEN"}, {"expiry", ""}}})}});
    EXPECT_EQ(stockAfterPull(), 12);

    // Sells 3 more than are in stock; the stock book takes the move and lets the count go below 0.
    data::StockBook(*shop, QStringLiteral("cashier")).move(QStringLiteral("rice"), QStringLiteral("Rice"), -15,
                                                           data::StockBook::saleReason());
    testsupport::run(shop->syncNow());
    ASSERT_FALSE(shop->lastError()) << shop->lastError()->toStdString();
    // The stock job may go in a later pass of the outbox than the one the push joined.
    ASSERT_TRUE(testsupport::spinUntil([&] { return saleOnServer(); }, 10000));
    // Kept for later as well: the settlement needs this row's id and revision, and they still hold
    // then because the receipt goes into another lot.
    const Json open = balance("OPEN");
    EXPECT_EQ(open["quantity"], -3);
    EXPECT_EQ(stockAfterPull(), -3);

    // A second lot comes in through an order, then takes over what the first lot could not give.
    const std::string sup = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 0}})["id"];
    const std::string po = command("po.create", Json{{"supplierId", sup},
                                                     {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 5}, {"unitCost", 8000}}})}})["id"];
    // Approving is sent with revision 1 and the receipt below with revision 2: each step on the
    // order names the revision the step before it left.
    command("po.approve", Json{{"id", po}, {"revision", 1}});
    command("receipt.create", Json{{"poId", po}, {"revision", 2}, {"warehouseId", wh},
                                   {"lines", Json::array({Json{{"lineId", "1"}, {"quantity", 5}, {"lotCode", "B"}, {"expiry", ""}}})}});
    // The device sees the sum of the warehouse's lots, -3 + 5 = 2, while OPEN itself is still
    // short.
    EXPECT_EQ(stockAfterPull(), 2);
    const Json second = balance("B");
    // The id names the lot that is short and sourceId the lot that gives; the quantity is the
    // positive size of the shortfall.
    command("inventory.reconcile", Json{{"id", open["id"]}, {"revision", open["revision"]}, {"sourceId", second["id"]},
                                        {"quantity", 3}, {"reason", "sold offline from B"}});
    EXPECT_EQ(balance("OPEN")["quantity"], 0);
    EXPECT_EQ(balance("B")["quantity"], 2);
    EXPECT_EQ(stockAfterPull(), 2);
}

// Goods received from a purchase order reach the device as a stock change and as the
// movement its stock ledger counts them by.
TEST_F(PurchasingLots, GoodsReceivedFromAnOrderLandInTheLedgersReceipts)
{
    core::Product salt(QStringLiteral("salt"), QStringLiteral("Salt"), testmoney::kip(3000), QString(), QString());
    salt.trackStock = true;
    salt.stock = 4;
    shop->catalogue().saveProduct(salt);
    testsupport::run(shop->syncNow());
    ASSERT_FALSE(shop->lastError()) << shop->lastError()->toStdString();

    const std::string sup = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 0}})["id"];
    const std::string po = command("po.create", Json{{"supplierId", sup},
                                                     {"lines", Json::array({Json{{"productId", "salt"}, {"quantity", 6}, {"unitCost", 2000}}})}})["id"];
    command("po.approve", Json{{"id", po}, {"revision", 1}});
    // This receipt names no warehouse and no lot, so the 6 go straight onto the product's own
    // stock: 4 + 6 = 10.
    command("receipt.create", Json{{"poId", po}, {"revision", 2}, {"lines", Json::array({Json{{"lineId", "1"}, {"quantity", 6}}})}});
    testsupport::run(shop->pullNow());
    const core::Product stored = *shop->catalogue().productById(QStringLiteral("salt"), testmoney::lak);
    EXPECT_EQ(stored.stock, 10);

    QList<core::StockMoveEntry> moves;
    // Documents that do not read as a stock move are passed over.
    for (const Json &doc : shop->documents().docs(QStringLiteral("stock_movements")))
        if (std::optional<core::StockMoveEntry> e = core::StockMoveEntry::fromMap(doc))
            moves.append(*e);
    // The ledger is given the product as just pulled, so its row has to close at the same 10 the
    // stock shows.
    const core::StockLedgerResult ledger = core::buildStockLedger(true, moves, {stored}, {}, false);
    ASSERT_EQ(ledger.rows.size(), 1);
    EXPECT_EQ(ledger.rows[0].receive, 6);
    EXPECT_EQ(ledger.rows[0].computedClosing(), 10);
}

// Stock received into lots and moved between warehouses reaches the ledgers too: each
// movement names its warehouse, so a warehouse's movements close at its lots' stock and the
// shop's at the stock of every warehouse, from the opening the device counted.
TEST_F(PurchasingLots, GoodsReceivedIntoLotsAndMovedBetweenWarehousesLandInTheLedgers)
{
    core::Product salt(QStringLiteral("salt"), QStringLiteral("Salt"), testmoney::kip(3000), QString(), QString());
    salt.trackStock = true;
    salt.stock = 4;
    shop->catalogue().saveProduct(salt);
    testsupport::run(shop->syncNow());
    ASSERT_FALSE(shop->lastError()) << shop->lastError()->toStdString();

    const std::string main = command("warehouse.create", Json{{"name", "Main"}, {"branchId", "main"}})["id"];
    const std::string town = command("warehouse.create", Json{{"name", "Town"}, {"branchId", "town"}})["id"];
    command("inventory.device", Json{{"deviceId", shop->stockDeviceId().toStdString()}, {"warehouseId", main}});
    command("inventory.open", Json{{"productId", "salt"},
                                   {"warehouseId", main},
                                   {"lines", Json::array({Json{{"warehouseId", main}, {"quantity", 4}, {"code", "OPEN"}, {"expiry", ""}}})}});
    const std::string sup = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 0}})["id"];
    const std::string po = command("po.create", Json{{"supplierId", sup},
                                                     {"lines", Json::array({Json{{"productId", "salt"}, {"quantity", 6}, {"unitCost", 2000}}})}})["id"];
    command("po.approve", Json{{"id", po}, {"revision", 1}});
    command("receipt.create", Json{{"poId", po}, {"revision", 2}, {"warehouseId", main},
                                   {"lines", Json::array({Json{{"lineId", "1"}, {"quantity", 6}, {"lotCode", "R"}, {"expiry", ""}}})}});
    // A purchase without an order, with nothing paid, puts 2 more into the main warehouse.
    command("purchase.quick", Json{{"supplierId", sup}, {"warehouseId", main}, {"payAmount", 0}, {"dueMs", 0},
                                   {"lines", Json::array({Json{{"productId", "salt"}, {"quantity", 2}, {"unitCost", 2000}}})}});
    // Three of lot R go to town: two arrive, one comes back.
    const std::string lot = balance("R")["lotId"];
    const std::string transfer = command("transfer.create", Json{{"fromId", main}, {"toId", town},
                                                                 {"lines", Json::array({Json{{"lotId", lot}, {"quantity", 3}}})}})["id"];
    // Dispatch, receipt and return carry revisions 1, 2 and 3, so they only work in this order.
    command("transfer.dispatch", Json{{"id", transfer}, {"revision", 1}});
    command("transfer.receive", Json{{"id", transfer}, {"revision", 2}, {"lines", Json::array({Json{{"lotId", lot}, {"quantity", 2}}})}});
    command("transfer.return", Json{{"id", transfer}, {"revision", 3}, {"lines", Json::array({Json{{"lotId", lot}, {"quantity", 1}}})}});
    testsupport::run(shop->pullNow());
    const core::Product stored = *shop->catalogue().productById(QStringLiteral("salt"), testmoney::lak);
    // Only main counts for the device: of the 3 sent away 1 came back, giving 10, and the 2 that
    // stayed in town are left out.
    EXPECT_EQ(stored.stock, 4 + 6 + 2 - 3 + 1); // the device's warehouse

    QList<core::StockMoveEntry> all, mainMoves;
    for (const Json &doc : shop->documents().docs(QStringLiteral("stock_movements")))
        if (std::optional<core::StockMoveEntry> e = core::StockMoveEntry::fromMap(doc)) {
            all.append(*e);
            // A movement without a warehouse reads as an empty name and so stays out of main's
            // list.
            if (doc.value("warehouseId", std::string()) == main)
                mainMoves.append(*e);
        }
    // The opening of 4 is not among them: it shows up only as the ledger's opening figure.
    ASSERT_EQ(mainMoves.size(), 4); // receipt, quick purchase, dispatch, return
    const core::StockLedgerResult mainLedger = core::buildStockLedger(true, mainMoves, {stored}, {}, false);
    ASSERT_EQ(mainLedger.rows.size(), 1);
    EXPECT_EQ(mainLedger.rows[0].opening, 4);
    // A returned transfer counts as received, while the dispatch below is an adjustment: 4 + 9 - 3
    // = 10.
    EXPECT_EQ(mainLedger.rows[0].receive, 6 + 2 + 1);
    EXPECT_EQ(mainLedger.rows[0].adjust, -3);
    EXPECT_EQ(mainLedger.rows[0].computedClosing(), stored.stock);

    // The pulled product carries the device's warehouse only, so the shop's ledger gets a copy
    // whose stock is the sum of all lots.
    core::Product everywhere = stored;
    everywhere.stock = 0;
    // No filter by product is needed, as salt is the only one this test puts in stock.
    for (const Json &b : shop->documents().docs(QStringLiteral("inventory_balances")))
        everywhere.stock += b.value("quantity", 0);
    EXPECT_EQ(everywhere.stock, 12);
    const core::StockLedgerResult shopLedger = core::buildStockLedger(true, all, {everywhere}, {}, false);
    ASSERT_EQ(shopLedger.rows.size(), 1);
    EXPECT_EQ(shopLedger.rows[0].opening, 4);
    // The last 2 are what town received. With the 3 dispatched the shop closes at 4 + 11 - 3 = 12,
    // so a transfer changes no total.
    EXPECT_EQ(shopLedger.rows[0].receive, 6 + 2 + 1 + 2);
    EXPECT_EQ(shopLedger.rows[0].computedClosing(), 12);
}

} // namespace
