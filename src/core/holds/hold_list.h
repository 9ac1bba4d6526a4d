#pragma once

// The rules of the held bills list: counts per status, the search, the order of the open
// tab, and the fields a job step or a cancellation writes. The writes are worked out from
// the ticket as stored at that moment (data/orders/hold_book.h re-reads it), so a step set
// on another device is never dropped. Stateless; any thread.

#include "base/json.h"
#include "core/holds/hold_refusal.h"
#include "core/holds/hold_ticket.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {

struct HoldCounts
{
    qint64 open = 0;
    qint64 done = 0;
    qint64 cancelled = 0;
};

// Over every ticket, whatever the search.
HoldCounts holdCounts(const QList<HoldTicket> &tickets);

// The trimmed, lower-cased query is in the label, name or note; the number equals its digits
// without leading zeros; or the phone without blanks holds it without blanks. An empty query
// matches every ticket.
bool holdMatches(const HoldTicket &ticket, const QString &query);

// The tickets of status `tab` that match, in list order (newest first); the open tab puts
// "ready" first, then by pick-up time, tickets without one last.
QList<HoldTicket> holdsForTab(const QList<HoldTicket> &tickets, const QString &tab,
        const QString &query);

// The merge of a job step: `job` and the history with the step appended.
base::Json holdJobFields(const HoldTicket &stored, const QString &jobId, qint64 nowMs,
        const QString &by);

// Cancelling. A cash refund needs an open shift (the money leaves that shift's drawer):
// without one the refusal of the action dialog; else the merge of the cancellation, with the
// refund fields when `refund` is set.
std::optional<HoldRefusal> holdCancelRefusal(const HoldTicket &ticket, bool refund,
        const std::optional<QString> &shiftId);
base::Json holdCancelFields(const HoldTicket &stored, const QString &reason, bool refund,
        const std::optional<QString> &shiftId, qint64 nowMs, const QString &by);

// A history line's label: "❌ ຍົກເລີກ", "🤝 ລູກຄ້າຮັບແລ້ວ" or the step's emoji and label.
QString holdHistoryLabel(const base::Json &entry, const QString &kindId);

} // namespace core
