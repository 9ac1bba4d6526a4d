// Shop documents of a repository: reads decode stored facade values, writes encode them and
// end like every write (invariant 1); documents received from elsewhere queue nothing.

#include "core/docstore/backend/fs_values.h"
#include "data/store/repository_documents.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/pulls_store.h"

namespace data {

using base::Json;

std::vector<Json> RepositoryDocuments::docs(const QString &collection)
{
    std::vector<Json> out;
    for (const Json &d : localDb().documents().docs(shopId(), collection))
        out.push_back(core::decodeFsMap(d));
    return out;
}

std::vector<Json> RepositoryDocuments::docsInRange(const QString &collection,
        const QString &field, const local_core::DocFieldRange &range)
{
    std::vector<Json> out;
    for (const Json &d : localDb().documents().docsInRange(shopId(), collection, field, range))
        out.push_back(core::decodeFsMap(d));
    return out;
}

// The values go out in the form the store returns them: the decodeFsMap step that docs and doc
// apply is not run here.
std::vector<local_core::DocFieldValues> RepositoryDocuments::docFieldValues(
        const QString &collection, const QStringList &fields)
{
    return localDb().documents().docFieldValues(shopId(), collection, fields);
}

std::vector<Json> RepositoryDocuments::openParkingTickets()
{
    std::vector<Json> out;
    for (const Json &d : localDb().documents().openParkingTickets(shopId()))
        out.push_back(core::decodeFsMap(d));
    return out;
}

std::optional<Json> RepositoryDocuments::doc(const QString &collection, const QString &id)
{
    const std::optional<Json> d = localDb().documents().doc(shopId(), collection, id);
    if (!d)
        return std::nullopt;
    return core::decodeFsMap(*d);
}

// Returns one read in two forms: the stored fields, still encoded and without the id added here,
// which mergeDocOver takes back as its base, and the decoded map with the id for the caller to
// work with. None when the store has no such document.
std::optional<RepositoryDocuments::ReadDoc> RepositoryDocuments::readDoc(
        const QString &collection, const QString &id)
{
    std::optional<Json> stored = localDb().documents().storedFields(shopId(), collection, id);
    if (!stored)
        return std::nullopt;
    // A copy, so that the added id stays out of the stored form, which would otherwise carry it
    // into the merge.
    Json withId = *stored;
    withId["id"] = id.toStdString();
    return ReadDoc{std::move(*stored), core::decodeFsMap(withId)};
}

// Only the stored half of `read` is used, and it is moved from, so `read` must come from readDoc
// for the same collection and id. The decoded half is ignored: changes made to it are not written
// unless they are also in `data`.
void RepositoryDocuments::mergeDocOver(
        const QString &collection, const QString &id, Json data, ReadDoc read)
{
    localDb().documents().putDocOver(shopId(), collection, id, core::encodeFsMap(std::move(data)),
            Merge::Yes, std::move(read.stored));
    afterWrite();
}

void RepositoryDocuments::setDoc(
        const QString &collection, const QString &id, const Json &data, Merge merge)
{
    localDb().documents().putDoc(shopId(), collection, id, core::encodeFsMap(data), merge);
    afterWrite();
}

// The id is made here and returned only once the document is written; when the store throws, the
// caller gets no id and no push is asked for.
QString RepositoryDocuments::addDoc(const QString &collection, const Json &data)
{
    const QString id = newId();
    localDb().documents().addDoc(shopId(), collection, id, core::encodeFsMap(data));
    afterWrite();
    return id;
}

void RepositoryDocuments::deleteDoc(const QString &collection, const QString &id)
{
    localDb().documents().deleteDoc(shopId(), collection, id);
    afterWrite();
}

// The amount is a bare value, not a map of fields, so it goes to the store without encodeFsMap.
void RepositoryDocuments::incField(
        const QString &collection, const QString &id, const QString &field, const Json &amount)
{
    localDb().documents().incDocField(shopId(), collection, id, field, amount);
    afterWrite();
}

// A shop with no config document yet reads as an empty map, so callers need no separate case for
// it.
Json RepositoryDocuments::shopConfig()
{
    return doc(QStringLiteral("config"), QStringLiteral("main")).value_or(Json::object());
}

void RepositoryDocuments::saveShopConfig(const Json &data)
{
    setDoc(QStringLiteral("config"), QStringLiteral("main"), data, Merge::Yes);
}

// The collection is the only filter passed on; the shop id is not, unlike in the reads and writes
// above.
QMetaObject::Connection RepositoryDocuments::changes(
        QObject *context, std::function<void(const QString &)> fn, const QString &collection)
{
    return localDb().docChanges(context, std::move(fn), collection);
}

QMetaObject::Connection RepositoryDocuments::changeDetails(QObject *context,
        std::function<void(const local_core::StoreChange &)> fn, const QString &collection)
{
    return localDb().changeDetails(context, std::move(fn), collection);
}

// Encoded as a local write is, so the reads above decode it the same way. There is no afterWrite:
// the data came from elsewhere, and taking it in must not ask for a push.
void RepositoryDocuments::applyRemoteDoc(
        const QString &collection, const QString &id, const Json &data)
{
    localDb().pulls().applyRemoteDoc(shopId(), collection, id, core::encodeFsMap(data));
}

// Takes no collection: the id is always looked for in "root:users" under this repository's shop
// id.
void RepositoryDocuments::applyRemoteDocDelete(const QString &id)
{
    localDb().pulls().applyRemoteDocDelete(shopId(), QStringLiteral("root:users"), id);
}

} // namespace data
