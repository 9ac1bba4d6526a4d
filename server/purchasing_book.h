#pragma once

// The purchasing documents of one shop and the commands that change them: suppliers, orders,
// goods receipts, supplier invoices, payments, returns, credits, refunds, warehouses, lot
// balances and transfers. A book works inside one RecordStore transaction (see
// RecordStore::transact): it reads the shop's purchasing records once, checks a command
// against them and writes every record the command changes through the same batch, so a
// command is applied whole or not at all.
//
// Every record carries `kind`, `revision` (1 when made, raised by each change) and
// `createdMs`. A command naming an existing record carries the `revision` it read: another
// value is refused (409) and nothing changes.
//
// What the point-of-sale devices see of it goes out as the records they already pull: stock
// received or returned for a product not kept in lots is a `stock_moves` delta; a product
// opened into lots is kept in `docs` of "inventory_products", "inventory_devices" (id = the
// device's id) and "inventory_balances" (id = the balance's id). A device's sale of an opened
// product, pushed as a stock delta, is taken from the lots of the device's warehouse, oldest
// first, the last one going below 0 when they do not hold enough (settleSales()).
//
// Refusals are ApiError with a Lao `message`: 400 for a bad command, 404 for an unknown
// record, 409 for a stale revision.

#include "base/json.h"
#include "server/record_store.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct CollectionSpec;

// The store's collection of purchasing records; not offered through the record API.
const CollectionSpec &purchasingCollection();
// A stored purchasing record as clients read it: its fields and id, without the store's keys.
base::Json purchasingRecord(base::Json stored);

class PurchasingBook
{
public:
    PurchasingBook(RecordStore::Batch &batch, qint64 nowMs);

    static bool knows(std::string_view action);
    // Applies one command; the reply names the record it made or changed (`id`).
    base::Json run(const std::string &action, const base::Json &body);
    // Takes the stock deltas pushed by devices since the last call from the lots of their
    // warehouses. Every command runs it first.
    void settleSales();
    // The same for a reader of the records, reading them only when there is something to
    // settle.
    static void settleSales(RecordStore::Batch &batch, qint64 nowMs);

    // The stock-move device name of the server's own movements.
    static constexpr const char *kDevice = "purchasing";

private:
    using Handler = base::Json (PurchasingBook::*)(const base::Json &);
    struct Command
    {
        const char *action;
        Handler handler;
    };
    static const std::vector<Command> &commands();

    base::Json supplierCreate(const base::Json &b);
    base::Json supplierUpdate(const base::Json &b);
    base::Json supplierArchive(const base::Json &b);
    base::Json poCreate(const base::Json &b);
    base::Json poUpdate(const base::Json &b);
    base::Json poApprove(const base::Json &b);
    base::Json poClose(const base::Json &b);
    base::Json receiptCreate(const base::Json &b);
    base::Json quickPurchase(const base::Json &b);
    base::Json invoiceCreate(const base::Json &b);
    base::Json paymentCreate(const base::Json &b);
    base::Json paymentReverse(const base::Json &b);
    base::Json refundCreate(const base::Json &b);
    base::Json refundReverse(const base::Json &b);
    base::Json moneyCreate(const base::Json &b, const char *kind);
    base::Json moneyReverse(const base::Json &b, const char *kind);
    base::Json returnCreate(const base::Json &b);
    base::Json returnReverse(const base::Json &b);
    base::Json creditCreate(const base::Json &b);
    base::Json creditReverse(const base::Json &b);
    base::Json warehouseCreate(const base::Json &b);
    base::Json transferCreate(const base::Json &b);
    base::Json transferDispatch(const base::Json &b);
    base::Json transferCancel(const base::Json &b);
    base::Json transferReceive(const base::Json &b);
    base::Json transferReturn(const base::Json &b);
    base::Json transferLoss(const base::Json &b);
    base::Json transferArrive(const base::Json &b, const std::string &mode);
    base::Json inventoryOpen(const base::Json &b);
    base::Json inventoryDevice(const base::Json &b);
    base::Json inventoryReconcile(const base::Json &b);

    struct SettleCursor
    {
        std::optional<base::Json> state;
        std::vector<base::Json> moves;
    };
    static SettleCursor unsettled(RecordStore::Batch &batch);
    void settle(const SettleCursor &cursor);

    // Records of this shop, by id and in creation order.
    base::Json &record(const std::string &id, const char *kind);
    base::Json &referenced(const base::Json &body, const char *key, const char *kind);
    std::vector<std::string> idsOf(const char *kind) const;
    base::Json &add(const char *kind, base::Json fields);
    base::Json &change(const std::string &id, base::Json changes);

    // Suppliers and products.
    base::Json &activeSupplier(const base::Json &body);
    std::string productName(const std::string &productId, const base::Json &line);
    bool opened(const std::string &productId) const;
    base::Json orderLines(const base::Json &body);

    // Stock.
    // A change of a product's stock: the stock delta the devices apply, and the stock movement
    // the shop's stock ledger counts it by, under `reason`.
    void stockMove(const std::string &productId, double delta, const std::string &key, const std::string &reason);
    // The ledger's movement alone, for a lot's stock, which reaches the devices through the
    // lot's balance; names the lot's warehouse.
    void ledgerMove(const std::string &productId, double delta, const std::string &key, const std::string &reason,
                    const std::string &warehouseId);
    base::Json &warehouse(const std::string &id);
    std::optional<std::string> balanceAt(const std::string &warehouseId, const std::string &lotId) const;
    void addToLot(const std::string &warehouseId, const base::Json &lot, qint64 quantity);
    void setBalance(const std::string &id, qint64 quantity, qint64 reserved);
    void putDoc(const std::string &col, const std::string &docId, const base::Json &payload);
    std::optional<std::string> deviceWarehouse(const std::string &deviceId) const;

    // Invoices.
    void refreshInvoice(const std::string &invoiceId, base::Json changes);

    RecordStore::Batch &_batch;
    qint64 _now;
    std::map<std::string, base::Json> _byId;
    std::vector<std::string> _order;
};

} // namespace server
