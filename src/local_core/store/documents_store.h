#pragma once

// The documents area of the store: the shop documents and their counters.
// LocalDb owns one and hands it out (LocalDb::documents()); the invariants cited are those of
// local_db.h.

#include "local_core/store/store_area.h"

namespace local_core {

class DocumentsStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    std::vector<Json> docs(const QString &shopId, const QString &col);
    std::optional<Json> doc(const QString &shopId, const QString &col, const QString &id);
    void putDoc(const QString &shopId, const QString &col, const QString &id, const Json &data,
            Merge merge = Merge::No);
    // putDoc of a document under a new id: the same row and job, without reading what a
    // new id cannot hold. An id stored already (even deleted) is put as putDoc puts it.
    void addDoc(const QString &shopId, const QString &col, const QString &id, const Json &data);
    void deleteDoc(const QString &shopId, const QString &col, const QString &id);
    // Adds the number `delta` to one field and queues a doc_inc carrying `delta` itself, so
    // increments from several devices add up on the server. Throws base::DecodeError when
    // the stored field or `delta` is not a number.
    void incDocField(const QString &shopId, const QString &col, const QString &id,
            const QString &field, const Json &delta);

private:
    friend class StoreArea;
    // The stored body of a live document (without id), or nullopt when missing or deleted.
    std::optional<Json> liveDocFields(const QString &shopId, const QString &col, const QString &id);
};

} // namespace local_core
