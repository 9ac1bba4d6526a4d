/*
 * Wires the sync driver to the shop's server by filling a SyncLinks with two factories, which run
 * when they are called for a target or a realtime link and not while the links are built.
 */
#include "data/sync/sync_links.h"

#include "core/print/relay/print_relay.h"
#include "data/sync/inventory_sync_target.h"
#include "data/sync/pocketbase_realtime.h"

namespace data {

SyncLinks serverSyncLinks(base::Clock &clock, base::Prefs *prefs, base::Random *random)
{
    SyncLinks links;
    links.makeTarget = [prefs, random](const QString &serverUrl, const QString &token, local_core::LocalDb &store)
            -> std::unique_ptr<local_core::SyncTarget> {
        auto target = std::make_unique<InventorySyncTarget>(token, serverUrl, store);
        if (prefs && random) {
            // The station check sits inside the callback, so a preference changed later counts at
            // the next call without a new target.
            target->setDocsScope([prefs, random] {
                return core::PrintRelay::isStation(*prefs)
                        ? QString()
                        : PocketBaseTarget::printJobScope(core::PrintRelay::deviceId(*prefs, *random));
            });
        }
        return target;
    };
    links.makeRealtime = [&clock](const QString &serverUrl, std::function<void()> onChange)
            -> std::unique_ptr<RealtimeLink> {
        return std::make_unique<PocketBaseRealtime>(serverUrl, std::move(onChange), clock);
    };
    return links;
}

} // namespace data
