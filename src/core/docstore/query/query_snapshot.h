#pragma once

// The documents a query returned at one moment, in query order. Value type; UI thread.

#include "core/docstore/document_snapshot.h"

#include <vector>

namespace core {

class QuerySnapshot
{
public:
    QuerySnapshot() = default;
    explicit QuerySnapshot(std::vector<QueryDocumentSnapshot> docs)
        : _docs(std::move(docs))
    { }

    const std::vector<QueryDocumentSnapshot> &docs() const { return _docs; }
    int size() const { return int(_docs.size()); }
    bool isEmpty() const { return _docs.empty(); }

private:
    std::vector<QueryDocumentSnapshot> _docs;
};

} // namespace core
