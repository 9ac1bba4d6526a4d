#pragma once

// The shop documents of one shop's repository (data/store/pos_repository.h): reads decode
// stored facade values, writes encode them and end as every write does (the repository's
// invariant 1); documents received from elsewhere queue nothing. Owned by its repository,
// reached as `repo.documents()`; event-loop thread only.

#include "base/json.h"
#include "data/store/repository_area.h"
#include "local_core/local_db.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace local_core {
struct DocFieldRange;
struct DocFieldValues;
}

namespace data {

class RepositoryDocuments : public RepositoryArea
{
public:
    using Merge = local_core::LocalDb::Merge;

    explicit RepositoryDocuments(PosRepository &repo)
        : RepositoryArea(repo)
    { }

    // Live documents, each with its `id`.
    std::vector<base::Json> docs(const QString &collection);
    // Live documents whose indexed `field` lies within `range`, each with its `id`
    // (local_core::DocumentsStore::docsInRange says which fields and how values compare).
    std::vector<base::Json> docsInRange(const QString &collection, const QString &field,
            const local_core::DocFieldRange &range);
    // The id and up to three top-level fields of every live document, in row order, without
    // decoding the bodies (local_core::DocumentsStore::docFieldValues).
    std::vector<local_core::DocFieldValues> docFieldValues(
            const QString &collection, const QStringList &fields);
    // The live tickets a parked car may still hold (local_core::DocumentsStore::
    // openParkingTickets), each with its `id`.
    std::vector<base::Json> openParkingTickets();
    std::optional<base::Json> doc(const QString &collection, const QString &id);
    // A document read for a merge later in the same transaction: its fields as stored (no
    // id) and its map as doc() gives it.
    struct ReadDoc
    {
        base::Json stored;
        base::Json map;
    };
    std::optional<ReadDoc> readDoc(const QString &collection, const QString &id);
    void setDoc(const QString &collection, const QString &id, const base::Json &data,
            Merge merge = Merge::No);
    // setDoc(…, Merge::Yes) of the document `read` gave, which nothing has written since in
    // the caller's transaction: the merge does not read it again, and takes `data` and the
    // stored fields over without copying them.
    void mergeDocOver(const QString &collection, const QString &id, base::Json data, ReadDoc read);
    QString addDoc(const QString &collection, const base::Json &data);
    void deleteDoc(const QString &collection, const QString &id);
    // `amount` must be a number; 0 writes nothing (but still refreshes and asks for a push).
    void incField(const QString &collection, const QString &id, const QString &field,
            const base::Json &amount);
    // The document "main" of "config", or an empty map.
    base::Json shopConfig();
    void saveShopConfig(const base::Json &data);
    // The store's change stream (collection names of every shop), only `collection` when given.
    QMetaObject::Connection changes(QObject *context, std::function<void(const QString &)> fn,
            const QString &collection = {});
    // The same stream with the ids each event names.
    QMetaObject::Connection changeDetails(QObject *context,
            std::function<void(const local_core::StoreChange &)> fn,
            const QString &collection = {});
    // A document received from elsewhere: stored live, nothing queued, nothing pushed.
    void applyRemoteDoc(const QString &collection, const QString &id, const base::Json &data);
    // Marks the user document `id` of "root:users" deleted; nothing queued.
    void applyRemoteDocDelete(const QString &id);
};

} // namespace data
