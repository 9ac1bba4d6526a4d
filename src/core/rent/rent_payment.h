#pragma once

// One collection of rent, that is one receipt: a document of the shop's `rent_payments`
// collection under its id (rent_payment.cpp also reads and writes the tenant of tenant.h).
// Value type; any thread.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

struct RentPayment
{
    QString id; // "rp" + base-36 epoch milliseconds + three random base-36 characters
    QString tenantId;
    QString stall; // the tenant's stall when paid
    QString name; // the tenant's name when paid
    QStringList periods; // period keys paid for ("2025-03" or "2025-03-07"), sorted
    qint64 amount = 0; // rate x periods when paid, whole units of the shop's currency
    QString method = QStringLiteral("Cash"); // "Cash" or "Transfer"
    qint64 ms = 0; // time of payment
    QString by; // who collected it; may be empty
    QString saleId; // "RNT-" + id; empty when nothing was booked (an amount below 1)
    // The sales of a receipt of several periods, one per period in the order of `periods`
    // (the first is saleId); empty for one period, and for older receipts, which booked one
    // sale for all their periods.
    QStringList saleIds;
    bool voided = false;

    // "R" and the last six characters of the id (the whole id when shorter), upper-cased: the
    // number printed, shared and quoted when voiding.
    QString receiptNo() const;
    // Every sale booked for the receipt: saleIds, else saleId when set.
    QStringList sales() const;

    // None for a value that is not a map or has an empty id or tenant id.
    static std::optional<RentPayment> fromJson(const base::Json &value);
    // id, tenantId, stall, name, periods, amount, method, ms, by (when set), saleId (when
    // set), saleIds (when set), voided (only true), in this order.
    base::Json toJson() const;

    friend bool operator==(const RentPayment &, const RentPayment &) = default;
};

} // namespace core
