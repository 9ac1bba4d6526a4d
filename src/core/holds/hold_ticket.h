#pragma once

// A held bill or job ticket: a cart the shop keeps for a customer who comes back later (a
// phone left for repair, a cake ordered ahead, clothes to wash), with its deposit, pick-up
// time, job step and outcome. One document of the shop's collection "holds", keyed by `id`.
//
// Lifecycle: created "open" at step "received"; while open its customer, lines and total
// may change, a deposit may be added once and its step set; it ends "done" (picked up and
// paid by a sale) or "cancelled" (maybe with the deposit refunded). Both ends are final.
// `history` is only appended to, oldest first. Amounts are money in the shop's base currency
// (read when a map is read; the map keeps the plain numbers it always had, a fraction below the
// unit read rounded half away from zero). Value type; any thread once made.

#include "base/json.h"
#include "base/money.h"
#include "core/holds/hold_kind.h"

#include <QList>
#include <QString>

namespace core {

struct HoldTicket
{
    static inline const QString open = QStringLiteral("open");
    static inline const QString done = QStringLiteral("done");
    static inline const QString cancelled = QStringLiteral("cancelled");

    QString id; // "HLD-" + epoch ms + "-" + 12 characters
    qint64 no = 0;
    qint64 createdMs = 0;
    QString createdBy;
    QString branchId;
    QString customerName;
    QString phone;
    QString note;
    qint64 dueMs = 0; // 0 or less: no pick-up time
    QList<base::Json> items; // cart-line maps
    base::Money total;
    base::Money deposit;
    QString depositMethod = QStringLiteral("Cash"); // "Cash" or "Transfer"
    qint64 depositMs = 0;
    QString depositShiftId;
    QString status = open;
    QString job = QStringLiteral("received");
    QList<base::Json> history; // {job, ms, by}
    QString orderId;
    qint64 doneMs = 0;
    base::Money refund;
    QString refundMethod = QStringLiteral("Cash");
    qint64 refundMs = 0;
    QString refundShiftId;
    QString cancelReason;
    QString kind = QStringLiteral("repair");

    // Never fails: numbers of either kind (or numeric text) are converted, anything else is
    // 0; texts take any value's text. depositMethod, status, job, refundMethod and kind take
    // their default also when empty. Entries of items and history that are not maps are
    // dropped. A value that is not a map reads as an empty ticket.
    // Amounts are read in `currency`, the shop's base currency.
    static HoldTicket fromMap(const base::Json &map, const QString &currency);
    // The 26 keys in declaration order; counts and times as integers, amounts as reals.
    base::Json toMap() const;

    // "R-" and the number, at least four digits ("R-0007", "R-12345").
    QString label() const;
    const HoldKind &kindInfo() const { return holdKindOf(kind); }
    bool isOpen() const { return status == open; }

    // A history entry {job, ms, by}.
    static base::Json historyEntry(const QString &job, qint64 ms, const QString &by);
};

} // namespace core
