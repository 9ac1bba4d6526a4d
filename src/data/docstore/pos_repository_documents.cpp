// Shop documents of a repository: reads decode stored facade values, writes encode them and
// end like every write (invariant 1); documents received from elsewhere queue nothing.

#include "core/docstore/backend/fs_values.h"
#include "data/store/pos_repository.h"
#include "data/store/pos_repository_shared.h"

namespace data {

using base::Json;

// The store keeps encoded values, so each document is decoded on its own before it leaves; an
// empty collection gives an empty vector.
std::vector<Json> PosRepository::docs(const QString &collection)
{
    std::vector<Json> out;
    for (const Json &d : _shared.store->docs(_shopId, collection))
        out.push_back(core::decodeFsMap(d));
    return out;
}

std::optional<Json> PosRepository::doc(const QString &collection, const QString &id)
{
    const std::optional<Json> d = _shared.store->doc(_shopId, collection, id);
    // Missing stays distinct from empty: nullopt means no document is stored, while a stored empty
    // map comes back as an empty object.
    if (!d)
        return std::nullopt;
    return core::decodeFsMap(*d);
}

void PosRepository::setDoc(
        const QString &collection, const QString &id, const Json &data, Merge merge)
{
    _shared.store->putDoc(_shopId, collection, id, core::encodeFsMap(data), merge);
    afterWrite();
}

QString PosRepository::addDoc(const QString &collection, const Json &data)
{
    // The id is drawn here, ahead of the write, so the caller gets back the same id the document
    // is stored under.
    const QString id = newId();
    _shared.store->addDoc(_shopId, collection, id, core::encodeFsMap(data));
    afterWrite();
    return id;
}

void PosRepository::deleteDoc(const QString &collection, const QString &id)
{
    _shared.store->deleteDoc(_shopId, collection, id);
    afterWrite();
}

void PosRepository::incField(
        const QString &collection, const QString &id, const QString &field, const Json &amount)
{
    // The store receives the amount itself, not a sum worked out here, so no stale read can
    // overwrite a newer value.
    _shared.store->incDocField(_shopId, collection, id, field, amount);
    afterWrite();
}

Json PosRepository::shopConfig()
{
    // A shop without stored settings reads as an empty object, so callers can look keys up without
    // testing for a document first.
    return doc(QStringLiteral("config"), QStringLiteral("main")).value_or(Json::object());
}

void PosRepository::saveShopConfig(const Json &data)
{
    // Merged, so a caller may pass just the settings it changes; keys it leaves out keep their
    // stored values.
    setDoc(QStringLiteral("config"), QStringLiteral("main"), data, Merge::Yes);
}

QMetaObject::Connection PosRepository::changes(
        QObject *context, std::function<void(const QString &)> fn, const QString &collection)
{
    return _shared.store->docChanges(context, std::move(fn), collection);
}

QMetaObject::Connection PosRepository::changeDetails(QObject *context,
        std::function<void(const local_core::StoreChange &)> fn, const QString &collection)
{
    return _shared.store->changeDetails(context, std::move(fn), collection);
}

void PosRepository::applyRemoteDoc(const QString &collection, const QString &id, const Json &data)
{
    // Unlike setDoc, this ends without afterWrite.
    _shared.store->applyRemoteDoc(_shopId, collection, id, core::encodeFsMap(data));
}

void PosRepository::applyRemoteDocDelete(const QString &id)
{
    // The collection is fixed to the name under which RepoFsBackend files the top-level path
    // "users".
    _shared.store->applyRemoteDocDelete(_shopId, QStringLiteral("root:users"), id);
}

} // namespace data
