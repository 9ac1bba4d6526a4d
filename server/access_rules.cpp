/*
 * Decides what an account may do in its shop, and keeps staff PIN verifiers out of what others
 * read and intact in what they write. A right is settled by the Admin role, then by a stored
 * override for the account, then by the role's column in a fixed table; the require functions turn
 * a refusal into an ApiError. The configuration is read from the store again for each check that
 * needs it, so a changed override counts from the next check. shownRecord strips the verifiers
 * from a record, and keepPinVerifiers puts the stored ones back into a payload written without
 * them.
 */
#include "server/access_rules.h"

#include "base/json_parse.h"
#include "server/api_error.h"
#include "server/auth_user.h"
#include "server/collections.h"
#include "server/filter.h"
#include "server/record_store.h"

#include <optional>

namespace server {

namespace {

// One row of the table. Admin has no column because roleDefaultRight answers for it before looking
// here.
struct AccessRightDefault
{
    const char *key;
    bool manager;
    bool cashier;
};

// The shop's permission table: each right's default for a Manager and for a Cashier.
const AccessRightDefault kAccessRights[] = {
        {"sale.void", true, true},       {"sale.edit", true, true},        {"sale.paymethod", true, true},
        {"sale.discount", true, true},   {"sale.wholesale", true, true},   {"sale.credit", true, true},
        {"sale.backdate", false, false}, {"product.add", true, false},     {"product.edit", true, false},
        {"stock.manage", true, false},   {"stock.view", false, false},     {"purchasing", false, false},
        {"promo.manage", true, false},   {"report.view", true, false},     {"report.profit", true, false},
        {"expense.manage", true, true},  {"shift.close", true, true},      {"member.manage", true, false},
        {"branch.switch", true, false},  {"table.qr", true, false},        {"settings.shop", true, false},
        {"printer.setup", true, true},   {"staff.manage", false, false},   {"ai.assistant", true, false},
};

} // namespace

// The result is always an object, so callers can use find on it directly. A missing payload, text
// that does not parse and text holding another type, such as "[1]", all give an empty object.
base::Json recordPayloadOf(const base::Json &record)
{
    const auto it = record.find("payload");
    if (it == record.end())
        return base::Json::object();
    if (it->is_object())
        return *it;
    if (it->is_string()) {
        auto v = base::tryParseBoundedJson(it->get_ref<const std::string &>());
        if (v && v->is_object())
            return std::move(*v);
    }
    return base::Json::object();
}

base::Json shopConfigOf(RecordStore &store, const std::string &shop)
{
    ListQuery q;
    q.collection = findCollection("docs");
    q.shop = shop;
    q.perPage = 1;
    q.skipTotal = true;
    // dump() adds the quotes and escapes the id as a JSON string, giving doc_uid =
    // "shop1/config/main" for shop1.
    q.filter = Filter::parse("doc_uid = " + base::Json(shop + "/config/main").dump());
    const ListPage page = store.list(q);
    return page.items.empty() ? base::Json::object() : recordPayloadOf(page.items.front());
}

bool roleDefaultRight(const std::string &role, const std::string &key)
{
    if (role == "Admin")
        return true;
    for (const AccessRightDefault &r : kAccessRights)
        if (key == r.key)
            return role == "Manager" ? r.manager : r.cashier;
    // A key outside the table is refused to every role but Admin, so a new right needs a row
    // before a Manager or Cashier can hold it by default.
    return false;
}

bool holdsRight(RecordStore &store, const AuthUser &user, const std::string &key)
{
    if (user.isAdmin())
        return true;
    // An account without a shop is refused before any read, even for rights its role has by
    // default.
    if (user.shopId.empty())
        return false;
    const base::Json config = shopConfigOf(store, user.shopId);
    const auto perms = config.find("staffPerms");
    if (perms != config.end() && perms->is_object()) {
        const auto mine = perms->find(user.uid);
        if (mine != perms->end() && mine->is_object()) {
            const auto v = mine->find(key);
            // An override works both ways: true gives a Cashier "product.add", false takes
            // "sale.void" away. A value that is not a boolean is ignored and the role's default
            // applies.
            if (v != mine->end() && v->is_boolean())
                return v->get<bool>();
        }
    }
    return roleDefaultRight(user.role, key);
}

void requireRight(RecordStore &store, const AuthUser &user, const std::string &key)
{
    if (!holdsRight(store, user, key))
        throw ApiError::forbidden("The account's role does not have the right \"" + key + "\" for this change.");
}

void requireOrderActionRight(RecordStore &store, const AuthUser &user, const std::string &action)
{
    // Actions are matched by exact text and any other passes without a check, so a new action that
    // drops an order must be added here.
    if (action == "reject" || action == "cancel" || action == "return" || action == "delete")
        requireRight(store, user, "sale.void");
    else if (action == "edit")
        requireRight(store, user, "sale.edit");
}

void requireShopAdmin(const AuthUser &user)
{
    if (!user.isAdmin())
        throw ApiError::forbidden("Only an Admin of the shop may do this.");
}

base::Json shownRecord(const std::string &collection, const base::Json &record, bool admin)
{
    if (admin || collection != "docs")
        return record;
    const auto col = record.find("col");
    if (col == record.end() || !col->is_string() || col->get_ref<const std::string &>() != "config")
        return record;
    base::Json payload = recordPayloadOf(record);
    const auto pins = payload.find("staffPins");
    if (pins == payload.end() || !pins->is_object())
        return record;
    // Only the `pin` inside each entry is erased; the entries stay, so the iterator remains valid
    // and a reader still sees which accounts are listed.
    for (auto it = pins->begin(); it != pins->end(); ++it)
        if (it->is_object())
            it->erase("pin");
    base::Json shown = record;
    // The payload goes back in the form it came in, map or JSON text. at() cannot throw here,
    // since staffPins was found inside that payload.
    if (record.at("payload").is_object())
        shown["payload"] = std::move(payload);
    else
        shown["payload"] = payload.dump();
    return shown;
}

// With X stored, an entry whose `pin` is absent, empty, not a string or the mark gets X, while any
// other non-empty text stays as a new verifier. Only entries present in `payload` are visited, so
// one left out of the write is not brought back.
bool keepPinVerifiers(base::Json &payload, const base::Json &stored)
{
    bool changed = false;
    const auto pins = payload.find("staffPins");
    if (pins == payload.end() || !pins->is_object())
        return false;
    const base::Json none = base::Json::object();
    const auto storedPins = stored.is_object() ? stored.find("staffPins") : stored.end();
    // Both branches are const objects, so this binds a reference without copying; `none` must
    // therefore outlive `before`.
    const base::Json &before = storedPins != stored.end() && storedPins->is_object() ? *storedPins : none;
    for (auto it = pins->begin(); it != pins->end(); ++it) {
        if (!it->is_object())
            continue;
        const auto pin = it->find("pin");
        const bool marked = pin != it->end() && pin->is_string() && pin->get_ref<const std::string &>() == kPinHeldMark;
        if (!marked && pin != it->end() && pin->is_string() && !pin->get_ref<const std::string &>().empty())
            continue;
        std::optional<base::Json> kept;
        if (const auto old = before.find(it.key()); old != before.end() && old->is_object())
            if (const auto oldPin = old->find("pin"); oldPin != old->end() && oldPin->is_string())
                kept = *oldPin;
        if (kept) {
            (*it)["pin"] = std::move(*kept);
            changed = true;
        } else if (marked) {
            // The mark stands for a verifier the server holds; with none held it means nothing.
            it->erase("pin");
            changed = true;
        }
    }
    return changed;
}

bool isCurrentPinVerifier(const std::string &hash)
{
    // Searching back from position 0 can match only at the start, so this tests the prefix alone.
    return hash.rfind("pbkdf2-sha256$", 0) == 0;
}

} // namespace server
