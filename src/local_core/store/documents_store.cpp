#include "local_core/store/documents_store.h"

#include "base/clock.h"
#include "base/sqlite.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"

#include "base/log.h"

#include <algorithm>
#include <limits>

namespace local_core {

namespace {

using base::Json;

// Each entry's expression and WHERE match its index in migration 7 (local_db.cpp) word for
// word: SQLite uses an index of an expression only for that same expression, and a partial
// index only for a query whose WHERE holds the index's own terms. The expression reads a
// body that is no JSON (which reads as an empty document) as null, where json_extract alone
// would fail every write of such a row and the migration itself.
const IndexedDocField kIndexedDocFields[] = {
        {"stock_movements", "date",
                "SELECT id, json FROM docs WHERE shop_id = ?1 AND col = 'stock_movements'"
                " AND deleted = 0"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.date') END) >= ?2"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.date') END) <= ?3"
                " ORDER BY rowid"},
        {"agri_sessions", "status",
                "SELECT id, json FROM docs WHERE shop_id = ?1 AND col = 'agri_sessions'"
                " AND deleted = 0"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.status') END) >= ?2"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.status') END) <= ?3"
                " ORDER BY rowid"},
        {"tickets", "issuedMs",
                "SELECT id, json FROM docs WHERE shop_id = ?1 AND col = 'tickets' AND deleted = 0"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.issuedMs') END) >= ?2"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.issuedMs') END) <= ?3"
                " ORDER BY rowid"},
        {"tickets", "usedMs",
                "SELECT id, json FROM docs WHERE shop_id = ?1 AND col = 'tickets' AND deleted = 0"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.usedMs') END) >= ?2"
                " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.usedMs') END) <= ?3"
                " ORDER BY rowid"},
};

// Matches ix_docs_tickets_open_parking of migration 9 word for word, as above, and names it:
// without statistics the planner would take the collection's index, three equalities deep,
// over a partial index of one column.
const char *const kOpenParkingTicketsSql =
        "SELECT id, json FROM docs INDEXED BY ix_docs_tickets_open_parking"
        " WHERE shop_id = ?1 AND col = 'tickets' AND deleted = 0"
        " AND (CASE WHEN json_valid(json) THEN json_extract(json, '$.kind') END) = 'parking'"
        " AND IFNULL((CASE WHEN json_valid(json) THEN json_extract(json, '$.status') END), '')"
        " NOT IN ('used', 'void')"
        " ORDER BY rowid";

// The JSON path of a top-level key, quoted so that no character of the key reads as path
// syntax.
std::string topLevelPath(const QString &key)
{
    std::string path = "$.\"";
    for (const char c : key.toStdString()) {
        if (c == '"' || c == '\\')
            path += '\\';
        path += c;
    }
    return path + '"';
}

// One column of docFieldValues: a top-level field as json_extract reads it, its path bound.
Json docColumnValue(const base::Statement &st, int col)
{
    switch (st.columnKind(col)) {
    case base::Statement::ColumnKind::Integer: return Json(st.int64(col));
    case base::Statement::ColumnKind::Real: return base::jReal(st.real(col));
    case base::Statement::ColumnKind::Text: return Json(st.textStd(col));
    case base::Statement::ColumnKind::Blob:
    case base::Statement::ColumnKind::Null: break;
    }
    return Json();
}

// Binds one side of a range read. An open side takes the value past every value of the
// read's kind in SQLite's order (numbers < texts < blobs): -inf or +inf for numbers, the
// empty text or a blob for texts.
void bindRangeSide(base::Statement &st, int index, const std::optional<Json> &bound,
        DocFieldRange::Kind kind, bool upper)
{
    if (bound && bound->is_number_unsigned()) {
        const quint64 v = bound->get<quint64>();
        if (v <= quint64(std::numeric_limits<qint64>::max()))
            st.bind(index, qint64(v));
        else
            st.bind(index, double(v));
    } else if (bound && bound->is_number_integer()) {
        st.bind(index, bound->get<qint64>());
    } else if (bound && bound->is_number()) {
        st.bind(index, bound->get<double>());
    } else if (bound && bound->is_string()) {
        st.bind(index, bound->get_ref<const std::string &>());
    } else if (kind == DocFieldRange::Kind::Number) {
        st.bind(index, upper ? std::numeric_limits<double>::infinity()
                             : -std::numeric_limits<double>::infinity());
    } else if (upper) {
        st.bindBlob(index, QByteArray(1, '\0'));
    } else {
        st.bind(index, std::string());
    }
}

// A stored document body read back: anything that is not a JSON map reads as empty, and
// the id is put back (bodies are stored without it).
Json decodeDoc(const std::string &text, const QString &id)
{
    Json doc = decodeObject(text).value_or(Json::object());
    doc["id"] = id.toStdString();
    return doc;
}


// Adds two JSON numbers, keeping an integer when both are integers.
Json addNumbers(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return Json(a.get<qint64>() + b.get<qint64>());
    return base::jReal(a.get<double>() + b.get<double>());
}

// The body a put writes when it is not the given map itself: the stored fields (on a merge,
// taken over whole, and the merge's keys noted in `mergeKeys`) with the given values laid
// over them, without the id. A merge's job names its keys and never carries the stored
// fields as its base, so they are moved, not copied.
std::string putBodyText(
        Json data, LocalDb::Merge merge, Json &stored, std::optional<QStringList> &mergeKeys)
{
    Json merged = Json::object();
    if (merge == LocalDb::Merge::Yes) {
        mergeKeys = QStringList();
        merged = std::move(stored);
    }
    if (data.is_object()) {
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (mergeKeys && it.key() != "id")
                mergeKeys->append(QString::fromStdString(it.key()));
            merged[it.key()] = std::move(it.value());
        }
    }
    merged.erase("id");
    return dumpText(merged);
}

} // namespace

std::vector<Json> DocumentsStore::docs(const QString &shopId, const QString &col)
{
    // The collection is bound through a cast. A bare parameter is compared with the partial
    // indexes' own collections when the statement is planned, and SQLite then plans it again
    // at every run, since each binding might change the plan; through the cast it is a value
    // only, and the collection's index serves it as before.
    auto &st = _db->cached("SELECT id, json FROM docs WHERE shop_id = ? AND col = CAST(? AS TEXT)"
                           " AND deleted = 0");
    ResetOnExit reset(st);
    st.bindAll(shopId, col);
    std::vector<Json> out;
    while (st.step())
        out.push_back(decodeDoc(st.textStd(1), st.text(0)));
    return out;
}

std::vector<Json> DocumentsStore::openParkingTickets(const QString &shopId)
{
    auto &st = _db->cached(kOpenParkingTicketsSql);
    ResetOnExit reset(st);
    st.bind(1, shopId);
    std::vector<Json> out;
    while (st.step())
        out.push_back(decodeDoc(st.textStd(1), st.text(0)));
    return out;
}

const char *DocumentsStore::openParkingTicketsSql()
{
    return kOpenParkingTicketsSql;
}

std::vector<DocFieldValues> DocumentsStore::docFieldValues(
        const QString &shopId, const QString &col, const QStringList &fields)
{
    // The paths are bound, never spelled into the text: one kept statement per number of
    // fields. The collection is bound through a cast, as in docs().
    static constexpr const char *kSql[] = {
            "SELECT id,"
            " (CASE WHEN json_valid(json) THEN json_extract(json, ?3) END)"
            " FROM docs WHERE shop_id = ?1 AND col = CAST(?2 AS TEXT) AND deleted = 0"
            " ORDER BY rowid",
            "SELECT id,"
            " (CASE WHEN json_valid(json) THEN json_extract(json, ?3) END),"
            " (CASE WHEN json_valid(json) THEN json_extract(json, ?4) END)"
            " FROM docs WHERE shop_id = ?1 AND col = CAST(?2 AS TEXT) AND deleted = 0"
            " ORDER BY rowid",
            "SELECT id,"
            " (CASE WHEN json_valid(json) THEN json_extract(json, ?3) END),"
            " (CASE WHEN json_valid(json) THEN json_extract(json, ?4) END),"
            " (CASE WHEN json_valid(json) THEN json_extract(json, ?5) END)"
            " FROM docs WHERE shop_id = ?1 AND col = CAST(?2 AS TEXT) AND deleted = 0"
            " ORDER BY rowid",
    };
    std::vector<DocFieldValues> out;
    BASE_CHECK(!fields.isEmpty() && fields.size() <= qsizetype(std::size(kSql)), return out);
    auto &st = _db->cached(kSql[fields.size() - 1]);
    ResetOnExit reset(st);
    st.bind(1, shopId);
    st.bind(2, col);
    for (int i = 0; i < fields.size(); ++i)
        st.bind(i + 3, topLevelPath(fields[i]));
    while (st.step()) {
        DocFieldValues row;
        row.id = st.text(0);
        row.values.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row.values.push_back(docColumnValue(st, i + 1));
        out.push_back(std::move(row));
    }
    return out;
}

std::span<const IndexedDocField> DocumentsStore::indexedFields()
{
    return kIndexedDocFields;
}

bool DocumentsStore::comparesAsUtf16(const std::string &text)
{
    return std::none_of(text.begin(), text.end(),
            [](char c) { return static_cast<unsigned char>(c) >= 0xEE; });
}

const IndexedDocField *DocumentsStore::indexed(const QString &col, const QString &field)
{
    for (const IndexedDocField &f : kIndexedDocFields)
        if (col == QLatin1String(f.col) && field == QLatin1String(f.field))
            return &f;
    return nullptr;
}

std::vector<Json> DocumentsStore::docsInRange(const QString &shopId, const QString &col,
        const QString &field, const DocFieldRange &range)
{
    const IndexedDocField *index = indexed(col, field);
    std::vector<Json> out;
    BASE_CHECK(index, return out);
    auto &st = _db->cached(index->rangeSql);
    ResetOnExit reset(st);
    st.bind(1, shopId);
    bindRangeSide(st, 2, range.lower, range.kind, false);
    bindRangeSide(st, 3, range.upper, range.kind, true);
    while (st.step())
        out.push_back(decodeDoc(st.textStd(1), st.text(0)));
    return out;
}

std::optional<Json> DocumentsStore::doc(const QString &shopId, const QString &col, const QString &id)
{
    std::optional<Json> fields = liveDocFields(shopId, col, id);
    if (fields)
        (*fields)["id"] = id.toStdString();
    return fields;
}

std::optional<Json> DocumentsStore::liveDocFields(
        const QString &shopId, const QString &col, const QString &id)
{
    auto &st = _db->cached("SELECT json FROM docs WHERE shop_id = ? AND col = ? AND id = ?"
                           " AND deleted = 0");
    ResetOnExit reset(st);
    st.bindAll(shopId, col, id);
    if (!st.step())
        return std::nullopt;
    return decodeObject(st.textStd(0)).value_or(Json::object());
}

std::optional<Json> DocumentsStore::storedFields(
        const QString &shopId, const QString &col, const QString &id)
{
    return liveDocFields(shopId, col, id);
}

void DocumentsStore::putDoc(
        const QString &shopId, const QString &col, const QString &id, const Json &data, Merge merge)
{
    // What the device held before this change: the base a whole put is pushed against.
    std::optional<Json> live = liveDocFields(shopId, col, id);
    const StoredRow row = live ? StoredRow::MaybeLive : StoredRow::NotLive;
    Json stored = live ? std::move(*live) : Json::object();
    std::optional<QStringList> mergeKeys;
    // A whole put of a map without an id is that map itself, written without a copy.
    const std::string text = merge == Merge::No && data.is_object() && !data.contains("id")
            ? dumpText(data)
            : putBodyText(data, merge, stored, mergeKeys);
    putDocOn(shopId, col, id, text, mergeKeys, merge == Merge::Yes ? nullptr : &stored, row);
}

void DocumentsStore::putDocOver(const QString &shopId, const QString &col, const QString &id,
        Json data, Merge merge, Json stored)
{
    std::optional<QStringList> mergeKeys;
    const std::string text = merge == Merge::No && data.is_object() && !data.contains("id")
            ? dumpText(data)
            : putBodyText(std::move(data), merge, stored, mergeKeys);
    putDocOn(shopId, col, id, text, mergeKeys, merge == Merge::Yes ? nullptr : &stored,
            StoredRow::MaybeLive);
}

void DocumentsStore::putDocOn(const QString &shopId, const QString &col, const QString &id,
        const std::string &text, const std::optional<QStringList> &mergeKeys, const Json *before,
        StoredRow row)
{
    Savepoint tx(*_db); // invariant 1
    const qint64 now = _clock.nowMs();
    // A live row is rewritten in place, leaving `deleted` alone: the upsert's revival sets it
    // even when it is 0 already, and that rewrites the row's entry of the collection's index
    // (ix_docs_col holds `deleted`) for nothing. A row that is missing or deleted after all
    // takes the upsert.
    bool written = false;
    if (row == StoredRow::MaybeLive) {
        _db->cached("UPDATE docs SET json = ?, updated_ms = ?"
                    " WHERE shop_id = ? AND col = ? AND id = ? AND deleted = 0")
                .bindAll(text, now, shopId, col, id)
                .run();
        written = _db->changes() > 0;
    }
    if (!written) {
        _db->cached("INSERT INTO docs (shop_id, col, id, json, updated_ms, deleted)"
                    " VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT(shop_id, col, id) DO UPDATE SET"
                    " json = excluded.json, updated_ms = excluded.updated_ms, deleted = 0")
                .bindAll(shopId, col, id, text, now)
                .run();
    }
    enqueueDocPutOfText(shopId, col, id, text, mergeKeys, before);
    tx.release();

    fire(col, {id});
}

void DocumentsStore::addDoc(
        const QString &shopId, const QString &col, const QString &id, const Json &data)
{
    // What putDoc writes for an id never stored here: the body without its id, and a job
    // whose base is the empty document the device held. The insert tells whether the id
    // is new; one stored already, even deleted, takes the ordinary put. A map without an
    // id is its own body, written without a copy.
    std::string text;
    if (data.is_object() && !data.contains("id")) {
        text = dumpText(data);
    } else {
        Json body = Json::object();
        if (data.is_object()) {
            for (auto it = data.begin(); it != data.end(); ++it)
                body[it.key()] = it.value();
        }
        body.erase("id");
        text = dumpText(body);
    }

    Savepoint tx(*_db);
    _db->cached("INSERT OR IGNORE INTO docs (shop_id, col, id, json, updated_ms, deleted)"
                " VALUES (?, ?, ?, ?, ?, 0)")
            .bindAll(shopId, col, id, text, _clock.nowMs())
            .run();
    if (_db->changes() == 0) {
        putDoc(shopId, col, id, data, Merge::No);
        tx.release();
        return;
    }
    const Json nothingHeld = Json::object();
    enqueueDocPutOfText(shopId, col, id, text, std::nullopt, &nothingHeld);
    tx.release();

    fire(col, {id});
}

void DocumentsStore::deleteDoc(const QString &shopId, const QString &col, const QString &id)
{
    Savepoint tx(*_db);
    _db->cached("UPDATE docs SET deleted = 1, updated_ms = ? WHERE shop_id = ? AND col = ? AND id "
                "= ?")
            .bindAll(_clock.nowMs(), shopId, col, id)
            .run();
    enqueueDocDelete(shopId, col, id);
    tx.release();

    fire(col, {id});
}

void DocumentsStore::incDocField(const QString &shopId, const QString &col, const QString &id,
        const QString &field, const Json &delta)
{
    const std::string key = field.toStdString();
    if (!delta.is_number())
        throw base::DecodeError(QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: ") + field,
                QStringLiteral("increment of %1 is not a number").arg(field));
    if (delta.get<double>() == 0)
        return;

    Json body = liveDocFields(shopId, col, id).value_or(Json::object());
    const auto current = body.find(key);
    const Json start = (current == body.end() || current->is_null()) ? Json(0) : *current;
    if (!start.is_number())
        throw base::DecodeError(QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: ") + field,
                QStringLiteral("field %1 is not a number").arg(field));
    body[key] = addNumbers(start, delta);
    body.erase("id");

    Savepoint tx(*_db);
    // Unlike a put, an increment leaves a deleted document deleted.
    _db->cached("INSERT INTO docs (shop_id, col, id, json, updated_ms, deleted)"
                " VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT(shop_id, col, id) DO UPDATE SET"
                " json = excluded.json, updated_ms = excluded.updated_ms")
            .bindAll(shopId, col, id, dumpText(body), _clock.nowMs())
            .run();
    // The job carries the increment, never the local total: the server adds it to its own
    // copy, so increments made on several devices all count.
    const QString ref =
            docRef(shopId, col, id) + QLatin1Char('#') + QString::number(nextLocalSeq());
    enqueue(QStringLiteral("doc_inc"), ref,
            Json{{"shopId", shopId.toStdString()}, {"col", col.toStdString()},
                    {"id", id.toStdString()}, {"field", key}, {"delta", delta}});
    tx.release();

    fire(col, {id});
}

} // namespace local_core
