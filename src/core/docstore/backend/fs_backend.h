#pragma once

// The storage behind the document facade. The facade keeps no data and no cache: every
// read, write, query and change subscription goes to the one installed backend
// (FirebaseFirestore::useBackend). Paths arrive as segment lists: a collection path has an
// odd number of segments ("shops/A/orders"), a document path an even number.
//
// Contract the facade relies on:
//   1. get gives none for a missing document.
//   2. set with FsSetMode::Replace replaces the document; with Merge keeps the fields the data
//      does not name. update fails with FirebaseException::notFound for a missing document. remove
//      of a missing document is no error. Write data may hold FieldValue sentinels, which the
//      backend resolves (resolveFieldValues, then increments; update also expands dotted
//      keys with expandDottedInto).
//   3. list returns every document of the collection that can match the filters; a superset
//      is allowed, since the facade filters, sorts, pages and limits again. With a plan the
//      backend may instead return only one page, and only when it applies every filter
//      exactly itself: the documents that match all filters and hold the plan's field, in plan
//      order (the field's value by compareFsValues, then the id, both reversed when
//      descending), strictly after the cursor (value, id), at most `limit` of them.
//   4. newId is unique within the collection; given data, the backend may take the id from it.
//   5. changes gives a feed that fires for every write to a document of the collection,
//      local or pulled, after the write is visible to get and list.
//   6. commit applies every write of a batch or none of them: when one fails, nothing of the
//      batch stays written and its error is thrown.
// All operations but the feeds complete synchronously on the UI thread.

#include "base/json.h"
#include "core/docstore/backend/fs_change_feed.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace core {

// A document as the backend returns it.
struct FsDoc
{
    QString id;
    base::Json data; // a map
};

// One condition of a query: field path (may be dotted), operator ("==", "!=", "<", "<=",
// ">", ">="), value (null included).
struct FsFilter
{
    QString field;
    QString op;
    base::Json value;
};

// Where a page starts: strictly after the document with this order value and id.
struct FsCursor
{
    base::Json value;
    QString documentId;
    bool inclusive = false;
};

// The single order of a query, which lets a backend answer one page (contract 3).
struct FsPlan
{
    QString orderField;
    bool descending = false;
    std::optional<int> limit;
    std::optional<FsCursor> startAfter;
};

// Whether a set keeps the fields its data does not name.
enum class FsSetMode { Replace, Merge };

// One write of a batch. A set replaces the document.
struct FsWrite
{
    enum class Op { Set, Update, Remove };
    Op op = Op::Set;
    QStringList path;
    base::Json data; // a map; unused by Remove
};

class FsBackend
{
public:
    virtual ~FsBackend() = default;

    virtual std::optional<FsDoc> get(const QStringList &documentPath) = 0;
    virtual void set(const QStringList &documentPath, const base::Json &data, FsSetMode mode) = 0;
    virtual void update(const QStringList &documentPath, const base::Json &data) = 0;
    virtual void remove(const QStringList &documentPath) = 0;
    virtual std::vector<FsDoc> list(const QStringList &collectionPath,
            const std::vector<FsFilter> &filters, const std::optional<FsPlan> &plan) = 0;
    virtual QString newId(
            const QStringList &collectionPath, const std::optional<base::Json> &data) = 0;
    virtual std::unique_ptr<FsChangeFeed> changes(const QStringList &collectionPath) = 0;
    virtual void commit(const std::vector<FsWrite> &writes) = 0;
};

} // namespace core
