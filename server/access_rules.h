#pragma once

// Who may do what in a shop, as the server decides it: the caller's stored role and the
// shop's stored permissions, never what a client says of itself. A route handler calls one
// of these first; the record routes call WriteRules, which is built on the same rights.
//
// Roles: the shop's owner is the account that opened it (its id is the shop id) and holds
// role "Admin"; a staff "Admin" may do everything but change or delete the owner; "Manager"
// takes the Manager column of the shop's permission table, every other role the Cashier
// column. The owner's overrides per account (`staffPerms` of config/main: uid -> key ->
// bool) replace the defaults for that account. Thread-safe, stateless.

#include "base/json.h"

#include <string>

namespace server {

class RecordStore;
struct AuthUser;

// The default of `key` for `role`, as the shop's permission table has it ("Admin": all).
// A docs record's `payload`, kept as JSON text (or a map); anything else reads as an empty map.
base::Json recordPayloadOf(const base::Json &record);
// The shop's configuration document (config/main) as stored, or an empty map.
base::Json shopConfigOf(RecordStore &store, const std::string &shop);

bool roleDefaultRight(const std::string &role, const std::string &key);
// The effective right: Admin always; else the account's override in the shop's stored
// configuration, else the role's default.
bool holdsRight(RecordStore &store, const AuthUser &user, const std::string &key);
// Throws ApiError 403 naming the right when `user` does not hold it.
void requireRight(RecordStore &store, const AuthUser &user, const std::string &key);
// The right an online order's action needs, or none: dropping an order (reject, cancel,
// return, delete) is "sale.void", changing its lines or fees ("edit") "sale.edit"; moving it
// along (confirm, pack, ship, trust ...) is every member's.
void requireOrderActionRight(RecordStore &store, const AuthUser &user, const std::string &action);
// Throws ApiError 403 unless `user` is an Admin of the shop.
void requireShopAdmin(const AuthUser &user);

// A record as a reader may see it: the PIN verifiers of the shop's staff (`pin` of each
// `staffPins` entry of a config document) only go to an Admin. Anything else is unchanged.
base::Json shownRecord(const std::string &collection, const base::Json &record, bool admin);
// The `pin` a device writes for an entry whose verifier it keeps in its credential store
// rather than in its copy of the configuration; the client's core::kPinHeldMark.
inline constexpr char kPinHeldMark[] = "held-on-device";
// A config write, from any account: each `staffPins` entry the write names without a `pin`
// or with kPinHeldMark keeps the stored one (a mark with none stored is dropped), so no
// device erases a PIN by writing back what it was shown. `stored` is the stored payload
// (an empty object for a new record). True when `payload` changed.
bool keepPinVerifiers(base::Json &payload, const base::Json &stored);
// Whether `hash` is a PIN verifier in the form the server stores: "pbkdf2-sha256$...".
bool isCurrentPinVerifier(const std::string &hash);

} // namespace server
