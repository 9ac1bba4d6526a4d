#pragma once

// A document backend held in memory, for tests of the facade and of the code above it. It
// keeps the write rules of the repository's backend (sentinels resolved against the stored
// document, increments added, dotted update keys expanded, not-found on update of a missing
// document, batches all or nothing) and fires the change feed of a collection after every
// write to it. With PlanUse::Apply it answers planned lists with one exact page, as a
// store that pages in SQL does; with PlanUse::Ignore it lists the whole collection. Counts
// its list calls so tests can see when a recomputation happened. UI thread.

#include "core/docstore/backend/fs_backend.h"

#include <QPointer>

#include <map>
#include <vector>

namespace base {
class Clock;
}

namespace core {

class MemoryFsBackend : public FsBackend
{
public:
    enum class PlanUse { Ignore, Apply };

    explicit MemoryFsBackend(const base::Clock &clock, PlanUse planUse = PlanUse::Ignore);

    std::optional<FsDoc> get(const QStringList &documentPath) override;
    void set(const QStringList &documentPath, const base::Json &data, FsSetMode mode) override;
    void update(const QStringList &documentPath, const base::Json &data) override;
    void remove(const QStringList &documentPath) override;
    std::vector<FsDoc> list(const QStringList &collectionPath, const std::vector<FsFilter> &filters,
            const std::optional<FsPlan> &plan) override;
    QString newId(
            const QStringList &collectionPath, const std::optional<base::Json> &data) override;
    std::unique_ptr<FsChangeFeed> changes(const QStringList &collectionPath) override;
    void commit(const std::vector<FsWrite> &writes) override;

    int listCalls() const { return _listCalls; }
    int getCalls() const { return _getCalls; }
    // How many documents the last list returned (a planned page may be short).
    int lastListSize() const { return _lastListSize; }
    // Makes every later read fail with `error` (null restores), to test error paths.
    void failReads(std::exception_ptr error) { _readFailure = std::move(error); }

private:
    // Collection path text -> map of document id -> data, in insertion order.
    using Store = std::map<QString, base::Json>;

    void applySet(
            Store &store, const QStringList &path, const base::Json &data, FsSetMode mode) const;
    void applyUpdate(Store &store, const QStringList &path, const base::Json &data) const;
    void applyRemove(Store &store, const QStringList &path) const;
    void notify(const QString &collection);

    const base::Clock &_clock;
    PlanUse _planUse;
    Store _store;
    std::multimap<QString, QPointer<FsChangeFeed>> _feeds;
    int _listCalls = 0;
    int _getCalls = 0;
    int _lastListSize = 0;
    int _nextId = 1;
    std::exception_ptr _readFailure;
};

} // namespace core
