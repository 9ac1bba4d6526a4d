#pragma once

// The crop-buying sessions of one shop, documents of shops/<shop id>/agri_sessions kept
// through the document facade (so they are stored on the device and synchronised like the
// shop's other documents). Owns the shape of those documents and every write to them.
//
// Each entry is a field of its own of the session document (core::kCropEntryPrefix + a new
// id): adding one writes that field alone and removing one empties it, so entries weighed on
// two devices of one session all stay once both have synchronised. The `entries` list of an
// older session is still read, and an entry of it is removed by writing the list again. An
// entry is removed by its time and name, not by its position. A closed session is never
// written again. UI thread; every write is a task the caller awaits.

#include "base/clock.h"
#include "core/agri/crop_session.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query/query.h"
#include "core/docstore/query/query_snapshot.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace data {

class CropSessionBook
{
public:
    // The most closed sessions the history lists.
    static constexpr int kHistoryLimit = 50;

    CropSessionBook(core::FirebaseFirestore &docs, QString shopId, base::Clock &clock);

    core::CollectionReference collection() const;
    // The open session, if any (`status` "open", at most one).
    core::Query openSession() const;
    // Closed sessions, the most recently closed first, at most kHistoryLimit.
    core::Query closedSessions() const;

    static std::vector<core::CropSession> sessionsOf(const core::QuerySnapshot &snapshot);

    // Opens a session with `capital` (zero accepted); gives its id.
    QCoro::Task<QString> open(QString openedBy, core::CropBuckets capital) const;
    // Adds `entry` to the open session `sessionId`, as a field of its own.
    QCoro::Task<> addEntry(QString sessionId, core::CropEntry entry) const;
    // Removes the last stored entry of `ms` and `name`; false (nothing written) when there is
    // none any more.
    QCoro::Task<bool> removeEntry(QString sessionId, qint64 ms, QString name) const;
    // Closes the session with the figures the operator confirmed.
    QCoro::Task<> close(QString sessionId, QString closedBy, core::CropFigures figures) const;

private:
    // The stored data of an open session; throws when it is missing or closed.
    QCoro::Task<base::Json> readOpen(QString sessionId) const;

    core::FirebaseFirestore &_docs;
    QString _shopId;
    base::Clock &_clock;
};

} // namespace data
