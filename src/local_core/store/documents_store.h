#pragma once

// The documents area of the store: the shop documents and their counters.
// LocalDb owns one of each and forwards its public calls here; see local_db.h for what
// each call does and the invariants it keeps.

#include "local_core/store/store_area.h"

namespace local_core {

class DocumentsStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    std::vector<Json> docs(const QString &shopId, const QString &col);
    std::optional<Json> doc(const QString &shopId, const QString &col, const QString &id);
    std::optional<Json> liveDocFields(const QString &shopId, const QString &col, const QString &id);
    void putDoc(const QString &shopId, const QString &col, const QString &id, const Json &data, Merge merge);
    void addDoc(const QString &shopId, const QString &col, const QString &id, const Json &data);
    void deleteDoc(const QString &shopId, const QString &col, const QString &id);
    void incDocField(const QString &shopId, const QString &col, const QString &id, const QString &field, const Json &delta);
};

} // namespace local_core
