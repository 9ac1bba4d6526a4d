#pragma once

// The state every repository of one store shares, owned by the device scope. Private to the
// repository's own sources (data/store); the areas reach it through RepositoryArea.

#include "data/images/net_image_cache.h"
#include "data/store/pos_repository.h"
#include "data/store/product_cache.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace data {

struct PosRepository::Shared
{
    Shared(std::unique_ptr<local_core::LocalDb> store, base::Clock &clock, base::Random &random,
            NetImageCache *images)
        : store(std::move(store))
        , clock(clock)
        , random(random)
        , images(images)
    { }

    // Declared first, destroyed last: everything below may still refer to it. Shared with
    // the sync driver and the work running on it, which may outlive the device scope.
    std::shared_ptr<local_core::LocalDb> store;
    base::Clock &clock;
    base::Random &random;
    QPointer<NetImageCache> images;
    AuditLog *audit = nullptr; // the change log of open's services

    // Every repository of the store by shop id, the device scope included; `shops` owns the
    // ones made by forShop.
    std::map<QString, PosRepository *> repos;
    std::vector<std::unique_ptr<PosRepository>> shops;

    // Shared so that a push still running on a driver that was replaced keeps it alive.
    std::shared_ptr<RepoSyncDriver> driver;

    // The products decoded from their stored JSON, for the catalogue area of every shop.
    ProductCache products;

    // The last millisecond a counter sale id was made for.
    qint64 lastSaleMs = 0;

    // Open push holds, and the repository whose push request waits for the last to end.
    int pushHolds = 0;
    PosRepository *heldPushRequester = nullptr;
    // A write under a hold left the pending count to be read when the last hold ends.
    bool pendingStale = false;
};

} // namespace data
