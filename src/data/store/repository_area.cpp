// What an area reaches of its repository.

#include "data/store/repository_area.h"

#include "data/store/pos_repository.h"
#include "data/store/pos_repository_shared.h"

namespace data {

local_core::LocalDb &RepositoryArea::localDb() const
{
    // A plain reference out of the shared_ptr, taking no share: work that may outlive the device
    // scope must hold the pointer itself.
    return *_repo._shared.store;
}

const QString &RepositoryArea::shopId() const
{
    return _repo._shopId;
}

base::Clock &RepositoryArea::clock() const
{
    return _repo._shared.clock;
}

QString RepositoryArea::newId() const
{
    return _repo.newId();
}

void RepositoryArea::afterWrite() const
{
    _repo.afterWrite();
}

void RepositoryArea::requestPush() const
{
    _repo.requestPush();
}

ProductCache &RepositoryArea::productCache() const
{
    return _repo._shared.products;
}

NetImageCache *RepositoryArea::images() const
{
    // The QPointer reads null once the cache is destroyed, so ask again at each use instead of
    // keeping the result.
    return _repo._shared.images;
}

AuditLog *RepositoryArea::audit() const
{
    return _repo.audit();
}

} // namespace data
