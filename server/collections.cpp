#include "server/collections.h"

namespace server {

namespace {

// Unique keys are unique per shop, not server-wide: order ids ("INV-" + milliseconds) can be
// made by two shops at the same instant, and a server-wide key would refuse the second
// shop's sale as a duplicate, which its client takes as "already stored" and drops.
// The audit log is append-only so a change history cannot be rewritten afterwards.
const CollectionSpec kCollections[] = {
        {"orders", "pbc_orders00001", "shop", "order_uid", false, false, nullptr},
        {"docs", "pbc_docs0000001", "shop", "doc_uid", false, false, "col"},
        {"stock_moves", "pbc_stockmoves1", "shop", "movementKey", false, false, nullptr},
        {"users", "_pb_users_auth_", "shopId", nullptr, true, false, nullptr},
        {"audit_log", "pbc_auditlog001", "shop", nullptr, false, true, nullptr},
};

} // namespace

std::span<const CollectionSpec> allCollections()
{
    return kCollections;
}

const CollectionSpec *findCollection(std::string_view name)
{
    for (const CollectionSpec &c : kCollections)
        if (name == c.name)
            return &c;
    return nullptr;
}

const CollectionSpec &usersCollection()
{
    return kCollections[3];
}

const CollectionSpec &auditCollection()
{
    return kCollections[4];
}

} // namespace server
