#include "core/docstore/firebase_firestore.h"

#include "base/service_registry.h"
#include "core/docstore/argument_error.h"
#include "core/docstore/backend/fs_backend.h"
#include "core/docstore/watch/snapshot_watch.h"
#include "core/docstore/state_error.h"

namespace core {

namespace {

struct FacadeSlot
{
    std::unique_ptr<FirebaseFirestore> facade;
};

} // namespace

FirebaseFirestore &FirebaseFirestore::instance()
{
    // A live snapshot released after a reset (or during exit) finds a fresh, empty lookup.
    auto &slot = base::ServiceRegistry::current().part<FacadeSlot>();
    if (!slot.facade)
        slot.facade.reset(new FirebaseFirestore);
    return *slot.facade;
}

void FirebaseFirestore::useBackend(std::shared_ptr<FsBackend> backend)
{
    auto &self = instance();
    self._backend = std::move(backend);
    self._watches.clear();
}

std::shared_ptr<FsBackend> FirebaseFirestore::backend()
{
    return instance()._backend;
}

std::shared_ptr<FsBackend> FirebaseFirestore::requireBackend()
{
    auto b = instance()._backend;
    if (!b)
        throw StateError(QStringLiteral("ຍັງບໍ່ໄດ້ຕໍ່ບ່ອນເກັບ — ເອີ້ນ FirebaseFirestore.useBackend() ກ່ອນ"));
    return b;
}

CollectionReference FirebaseFirestore::collection(const QString &path) const
{
    QStringList segments = splitFsPath(path);
    if (segments.size() % 2 == 0)
        throw ArgumentError(QStringLiteral("path"), path,
                QStringLiteral("ເສັ້ນທາງ collection ຕ້ອງມີຈຳນວນສ່ວນເປັນຄີກ"));
    return CollectionReference(std::move(segments));
}

std::shared_ptr<SnapshotWatch> FirebaseFirestore::sharedWatch(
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

void FirebaseFirestore::forgetWatch(const QString &key, const SnapshotWatch *watch)
{
    const auto it = _watches.find(key);
    if (it != _watches.end() && it->address == watch)
        _watches.erase(it);
}

QStringList splitFsPath(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace core
