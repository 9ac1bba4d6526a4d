/*
 * Reads and writes a shop's crop-buying sessions as documents. A session starts with open(), takes
 * and loses entries through addEntry() and removeEntry(), and ends with close(). These last three
 * first await readOpen(), which throws when the session is missing or not open, so nothing is
 * written then; each write after it is one update holding just the fields that change. The two
 * queries find the documents, and sessionsOf() turns their snapshots into sessions.
 */
#include "data/agri/crop_session_book.h"

#include "core/docstore/document_snapshot.h"
#include "core/docstore/field_value.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"

namespace data {

using base::Json;

namespace {

// The stored `entries` list as written, unknown fields included; missing: empty.
Json cropStoredEntries(const Json &stored)
{
    auto it = stored.find("entries");
    return it != stored.end() && it->is_array() ? *it : Json::array();
}

} // namespace

CropSessionBook::CropSessionBook(core::FirebaseFirestore &docs, QString shopId, base::Clock &clock)
    : _docs(docs)
    , _shopId(std::move(shopId))
    , _clock(clock)
{ }

core::CollectionReference CropSessionBook::collection() const
{
    return _docs
            .collection(QStringLiteral("shops"))
            .doc(_shopId)
            .collection(QStringLiteral("agri_sessions"));
}

core::Query CropSessionBook::openSession() const
{
    return collection()
            .where(QStringLiteral("status"), {.isEqualTo = Json("open")})
            .limit(1);
}

core::Query CropSessionBook::closedSessions() const
{
    // close() writes `status` and `closeTimeMs` in one update, so a session closed there has the
    // time this order needs.
    return collection()
            .where(QStringLiteral("status"), {.isEqualTo = Json("closed")})
            .orderBy(QStringLiteral("closeTimeMs"), core::Query::Direction::Descending)
            .limit(kHistoryLimit);
}

std::vector<core::CropSession> CropSessionBook::sessionsOf(const core::QuerySnapshot &snapshot)
{
    std::vector<core::CropSession> out;
    out.reserve(snapshot.docs().size());
    for (const core::DocumentSnapshot &doc : snapshot.docs())
        out.push_back(core::CropSession::fromJson(doc.id(), doc.data()));
    return out;
}

// Does not look for a session already open: keeping to one at a time is left to the caller. The
// opening time is written twice, as this device's clock reading and as a mark the server replaces
// with its own time.
QCoro::Task<QString> CropSessionBook::open(QString openedBy, core::CropBuckets capital) const
{
    Json data = Json::object();
    data["status"] = "open";
    data["openTimeMs"] = _clock.nowMs();
    data["openTime"] = core::FieldValue::serverTimestamp();
    data["openedBy"] = base::toStd(openedBy);
    data["capital"] = capital.toJson();
    data["entries"] = Json::array();
    auto write = collection().add(std::move(data));
    const core::DocumentReference ref = co_await write;
    co_return ref.id();
}

QCoro::Task<Json> CropSessionBook::readOpen(QString sessionId) const
{
    auto read = collection().doc(sessionId).get();
    const core::DocumentSnapshot snap = co_await read;
    if (!snap.exists())
        throw core::FirebaseException::notFound(collection().doc(sessionId).segments());
    // A document without `status` reads as null here and is refused like a closed one.
    if (snap.data().value("status", Json()) != Json("open"))
        throw base::Error(QStringLiteral("ສາງນີ້ປິດແລ້ວ"), QStringLiteral("session closed"));
    co_return snap.data();
}

QCoro::Task<> CropSessionBook::addEntry(QString sessionId, core::CropEntry entry) const
{
    auto read = readOpen(sessionId);
    const Json stored = co_await read;
    // A field of its own under a new id: the write changes only that field, so an entry
    // another device adds meanwhile is another field and both stay. The field's name starts
    // with the time and the number of entry fields the session had (removed ones too), so
    // entries of one moment keep the order they were weighed in.
    int fields = 0;
    // removeEntry() sets a field to null and does not drop its key, so the count does not fall
    // back and give a number again.
    if (stored.is_object())
        for (auto it = stored.begin(); it != stored.end(); ++it)
            fields += it.key().starts_with(core::kCropEntryPrefix);
    // At 1700000000000 ms with 3 entry fields the name is the prefix, then 001700000000000_000003_
    // and the new id. The leading zeros make text order equal number order. doc() is called just
    // for a fresh id; no document is written under it.
    const std::string field = core::kCropEntryPrefix
            + base::toStd(QStringLiteral("%1_%2_").arg(_clock.nowMs(), 15, 10, QLatin1Char('0')).arg(fields, 6, 10, QLatin1Char('0'))
                    + collection().doc().id());
    Json change = Json::object();
    change[field] = entry.toJson();
    auto write = collection().doc(sessionId).update(std::move(change));
    co_await write;
}

QCoro::Task<bool> CropSessionBook::removeEntry(QString sessionId, qint64 ms, QString name) const
{
    auto read = readOpen(sessionId);
    const Json stored = co_await read;
    const std::vector<core::CropEntrySlot> slots = core::cropEntrySlots(stored);
    // Goes from the back, so of two entries with the same time and name the later slot is removed,
    // one per call.
    for (size_t i = slots.size(); i-- > 0;) {
        const core::CropEntrySlot &slot = slots[i];
        if (slot.entry.ms != ms || slot.entry.name != name)
            continue;
        Json change = Json::object();
        if (!slot.field.empty()) {
            change[slot.field] = nullptr; // the entry's field alone, emptied
        } else {
            // An older session's list is written whole, as it was made.
            Json entries = cropStoredEntries(stored);
            // listIndex counts in the list of this same `stored`; with a newer reading of the
            // document it could point at another entry.
            entries.erase(entries.begin() + slot.listIndex);
            change["entries"] = std::move(entries);
        }
        auto write = collection().doc(sessionId).update(std::move(change));
        co_await write;
        co_return true;
    }
    co_return false;
}

QCoro::Task<> CropSessionBook::close(
        QString sessionId, QString closedBy, core::CropFigures figures) const
{
    // Awaited for its throw alone: a second close fails and leaves the confirmed figures as they
    // are.
    auto read = readOpen(sessionId);
    co_await read;
    // Status and figures go in one update, so a session closed here does not appear without its
    // summary.
    Json change = Json::object();
    change["status"] = "closed";
    change["closeTimeMs"] = _clock.nowMs();
    change["closeTime"] = core::FieldValue::serverTimestamp();
    change["closedBy"] = base::toStd(closedBy);
    change["summary"] = figures.summaryJson();
    auto write = collection().doc(sessionId).update(std::move(change));
    co_await write;
}

} // namespace data
