#pragma once

// The documents area of the store: the shop documents and their counters.
// LocalDb owns one and hands it out (LocalDb::documents()); the invariants cited are those of
// local_db.h.
//
// Some collections are indexed by a top-level field (kIndexedDocFields, indexes of
// migration 7), so a range of that field reads only the rows inside it (docsInRange): a
// month of the stock ledger reads a month of movements, not every movement of the shop.

#include "local_core/store/store_area.h"

#include <span>

namespace local_core {

// A top-level field of the documents of one collection that the store keeps an index of.
struct IndexedDocField
{
    const char *col;
    const char *field;
    // The live documents (id, json) of (shop, col) whose field, as SQLite's json_extract
    // reads it, lies within ?2 and ?3 inclusive, through the collection's partial index, in
    // row order.
    const char *rangeSql;
};

// Bounds of a range read, both inclusive; an open side is none. Both sides, when given,
// are texts, or both numbers: the read is of that kind.
struct DocFieldRange
{
    enum class Kind { Text, Number };
    Kind kind = Kind::Text;
    std::optional<base::Json> lower;
    std::optional<base::Json> upper;
};

// A live document's id and the values of the fields a docFieldValues read names.
struct DocFieldValues
{
    QString id;
    std::vector<base::Json> values;
};

class DocumentsStore : public StoreArea
{
public:
    using StoreArea::StoreArea;

    static std::span<const IndexedDocField> indexedFields();
    // Whether a text bound ranks against every other text in the store's bytewise (UTF-8)
    // order as in UTF-16 order (QString's and the document facade's). The two orders differ
    // only where a character from U+E000 to U+FFFF meets one past U+FFFF, so a text free of
    // both (no byte 0xEE or above) compares alike.
    static bool comparesAsUtf16(const std::string &text);
    static const IndexedDocField *indexed(const QString &col, const QString &field);

    // The live documents of `col` (each with its id) whose `field` lies within `range`:
    // texts compared bytewise (UTF-8), numbers by value, integers and reals alike; a
    // document without the field or with a value of the other kind is not read, but a map
    // or a list reads as its JSON text and a boolean as the number 0 or 1. The field must be indexed (else
    // BASE_CHECK fails and nothing is read). In row order, as docs() lists them through its
    // index, so a reader that keeps the order of what it reads reads alike.
    std::vector<Json> docsInRange(const QString &shopId, const QString &col, const QString &field,
            const DocFieldRange &range);

    std::vector<Json> docs(const QString &shopId, const QString &col);
    // The id and the values of up to three top-level `fields` of each live document of `col`,
    // in row order, without decoding the bodies: a text, a number, null for a missing field
    // (or a body that is no JSON), a map or a list as its JSON text and a boolean as 0 or 1,
    // as json_extract reads them. What a search over a few fields of a large collection
    // reads before it decodes the few documents it shows.
    std::vector<DocFieldValues> docFieldValues(
            const QString &shopId, const QString &col, const QStringList &fields);
    // The live `tickets` whose `kind` is the text "parking" and whose `status` is neither
    // "used" nor "void" (a missing or unknown one reads as open), in row order, through
    // their partial index: the cars inside, never the whole season.
    std::vector<Json> openParkingTickets(const QString &shopId);
    static const char *openParkingTicketsSql();
    std::optional<Json> doc(const QString &shopId, const QString &col, const QString &id);
    void putDoc(const QString &shopId, const QString &col, const QString &id, const Json &data,
            Merge merge = Merge::No);
    // The live document's fields as stored, without the id put back (none when there is no
    // live document): what putDocOver lays a change over.
    std::optional<Json> storedFields(const QString &shopId, const QString &col, const QString &id);
    // putDoc over `stored`, the document's fields as storedFields read them earlier in the
    // caller's transaction (an empty map for none), which nothing has written since: the
    // document is not read again.
    void putDocOver(const QString &shopId, const QString &col, const QString &id, Json data,
            Merge merge, Json stored);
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
    // What a put knows of the document's row: read live (it is most likely still there), or
    // read missing or deleted.
    enum class StoredRow { MaybeLive, NotLive };
    // Writes the put's body `text` and queues its job (the base `before`, when there is one,
    // for a put that writes the whole document).
    void putDocOn(const QString &shopId, const QString &col, const QString &id,
            const std::string &text, const std::optional<QStringList> &mergeKeys,
            const Json *before, StoredRow row);
};

} // namespace local_core
