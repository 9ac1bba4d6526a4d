/*
 * Keeps the backend slot and a weak table of live snapshots, so that a watch is reused while
 * somebody owns it and rebuilt by the caller's factory once it has expired.
 */
#include "core/docstore/fs_context.h"

#include "core/docstore/backend/fs_backend.h"
#include "core/docstore/watch/snapshot_watch.h"

namespace core {

void FsContext::useBackend(std::shared_ptr<FsBackend> backend)
{
    _backend = std::move(backend);
    _watches.clear();
}

std::shared_ptr<SnapshotWatch> FsContext::sharedWatch(
        const QString &key, const std::function<std::shared_ptr<SnapshotWatch>()> &make)
{
    const auto it = _watches.constFind(key);
    if (it != _watches.cend())
        if (auto existing = it->watch.lock())
            return existing;
    auto watch = make();
    _watches.insert(key, Entry{watch, watch.get()});
    return watch;
}

void FsContext::forgetWatch(const QString &key, const SnapshotWatch *watch)
{
    const auto it = _watches.find(key);
    // After a watch expires, sharedWatch may already have stored a successor under the same key;
    // comparing addresses keeps a late call for the old one from erasing the new entry.
    if (it != _watches.end() && it->address == watch)
        _watches.erase(it);
}

StateError noFsBackend()
{
    return StateError(QStringLiteral("ຍັງບໍ່ໄດ້ຕໍ່ບ່ອນເກັບ — ເອີ້ນ FirebaseFirestore.useBackend() ກ່ອນ"));
}

std::shared_ptr<FsBackend> requireFsBackend(const FsContext *context)
{
    std::shared_ptr<FsBackend> b = context ? context->backend() : nullptr;
    if (!b)
        throw noFsBackend();
    return b;
}

} // namespace core
