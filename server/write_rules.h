#pragma once

// What a shop's staff may write, checked on every record write before it is stored: the
// rights of the shop's permission table (AccessRules: the caller's stored role and the
// owner's per-account overrides in config/main). A write a role may not make is refused with
// 403 and a message naming the right; the device keeps the change parked with that message.
//
// Every update first keeps what a record is: its `col`, `doc_uid`, `doc_id`, its shop and
// the keys it is found by (`order_uid`, `movementKey`, a movement's `product`, `variant` and
// `sale`) are fixed once stored, so a write is judged by the rules of the stored record and
// of the new one alike (they are one kind).
//
// Rules, by collection:
//   orders       creating a sale is every member's; on a stored (not pending) sale, voiding
//                it or marking it deleted needs "sale.void", changing its lines or amounts
//                or making it pending again "sale.edit", its payment method
//                "sale.paymethod"; deleting it "sale.void"
//   stock_moves  a movement taking stock out is every member's; one adding stock needs
//                "stock.manage", or is the inverse of a sale's own movements (it names the
//                sale in `sale`, the writer holds "sale.void" or "sale.edit", and the sale's
//                movements of that product and variant stay at or below zero); changing or
//                removing a movement needs "stock.manage"
//   docs         config/*: "settings.shop"; changing `staffPerms`, `staffPositions`,
//                `staffPositionOf` or `staffPins` also "staff.manage"; a staff PIN is stored
//                as a current verifier only (a legacy hash already stored may stay)
//                tickets/*: created "used" or "void", by "settings.shop", or as the sale of
//                one of the shop's ticket types: its price, and for a paid ticket its sale
//                "TKT-" + batch stored first and listing its code
//                online_orders/*: dropping one (rejected, cancelled, returned, deleted)
//                "sale.void", as the order routes have it
// Everything else (products too: a cashier's sale of a variant saves its product) is left to
// the record routes' own checks. Thread-safe, stateless.

#include "base/json.h"
#include "server/access_rules.h"

#include <optional>
#include <string>

namespace server {

class RecordStore;
struct AuthUser;
struct CollectionSpec;

class WriteRules
{
public:
    explicit WriteRules(RecordStore &store) : _store(store) {}

    enum class Write { Create, Update, Delete };
    // Throws ApiError 403 when `user` may not make the write. `stored` is the record as it is
    // now (none for a create); `body` the fields sent (empty for a delete).
    void check(const AuthUser &user, const CollectionSpec &c, Write write, const std::optional<base::Json> &stored,
               const base::Json &body) const;

    // The default of `key` for `role`, as the shop's permission table has it.
    static bool roleDefault(const std::string &role, const std::string &key);

private:
    void checkSaleReturn(const AuthUser &user, const base::Json &body) const;
    void checkDoc(const AuthUser &user, Write write, const std::optional<base::Json> &stored,
                  const base::Json &body) const;
    static void checkPinForms(const base::Json &before, const base::Json &next);
    void checkTicketIssue(const AuthUser &user, const base::Json &record) const;
    bool can(const AuthUser &user, const std::string &key) const;
    void require(const AuthUser &user, const std::string &key) const;

    RecordStore &_store;
};

} // namespace server
