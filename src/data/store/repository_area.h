#pragma once

// What an area of a repository (its orders, catalogue, stock, documents, reports, back-dated
// sales) reaches of the repository it belongs to: the store, the shop, the clock, the end of
// every write (invariant 1 of pos_repository.h), the store's cache of decoded products and the
// change log.
// Each area owns its SQL through the store and its decoding; nothing else of the repository's
// state is open to it. Owned by its repository, event-loop thread only.

#include <QString>

namespace base {
class Clock;
} // namespace base

namespace local_core {
class LocalDb;
} // namespace local_core

namespace data {

class AuditLog;
class NetImageCache;
class PosRepository;
struct ProductCache;

class RepositoryArea
{
public:
    RepositoryArea(const RepositoryArea &) = delete;
    RepositoryArea &operator=(const RepositoryArea &) = delete;

protected:
    explicit RepositoryArea(PosRepository &repo)
        : _repo(repo)
    { }
    ~RepositoryArea() = default;

    // The repository itself, for what every caller may use (ids, transactions, other areas).
    PosRepository &repo() const { return _repo; }
    local_core::LocalDb &localDb() const;
    const QString &shopId() const;
    base::Clock &clock() const;
    // A new record id (PosRepository::newId).
    QString newId() const;
    // Invariant 1: every write that succeeded ends here.
    void afterWrite() const;
    // A push request alone, for a write that changes no order (the pending count stays).
    void requestPush() const;
    // Shared by every repository of the store, keyed by shop id + "/" + product id.
    ProductCache &productCache() const;
    // None without an image cache.
    NetImageCache *images() const;
    // The change log the repository's writes record in; none: nothing is recorded.
    AuditLog *audit() const;

private:
    PosRepository &_repo;
};

} // namespace data
