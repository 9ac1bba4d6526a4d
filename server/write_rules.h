#pragma once

// What a shop's staff may write, checked on every record write before it is stored: the
// rights the till's permission table gives each role (the shop owner, "Admin", may do
// everything), with the per-user overrides the owner keeps in the shop configuration
// (document config/main, `staffPerms`: uid -> permission key -> bool). A write a role may not
// make is refused with 403 and a message naming the right; the device keeps the change
// parked with that message.
//
// Rules, by collection:
//   orders       creating a sale is every member's; on a stored (not pending) sale, voiding
//                it or marking it deleted needs "sale.void", changing its lines or amount
//                "sale.edit", its payment method "sale.paymethod"; deleting it "sale.void"
//   stock_moves  a movement taking stock out (a sale) is every member's; one adding stock
//                needs "stock.manage", or "sale.void" or "sale.edit" (a voided or edited
//                sale puts its stock back); changing or removing a movement "stock.manage"
//   docs         config/*: "settings.shop", and changing `staffPerms` "staff.manage"
// Everything else (products too: a cashier's sale of a variant saves its product) is left to
// the record routes' own checks. Thread-safe, stateless.

#include "base/json.h"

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

    // The default of `key` for `role`, as the till's permission table has it.
    static bool roleDefault(const std::string &role, const std::string &key);

private:
    bool can(const AuthUser &user, const std::string &key) const;
    void require(const AuthUser &user, const std::string &key) const;

    RecordStore &_store;
};

// A docs record's `payload`, kept as JSON text (or a map); anything else reads as an empty map.
base::Json recordPayloadOf(const base::Json &record);

} // namespace server
