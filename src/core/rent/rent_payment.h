#pragma once

// One collection of rent, that is one receipt. Value type; any thread.

#include <QString>
#include <QStringList>

namespace core {

struct RentPayment
{
    QString id;
    QStringList periods; // period keys paid for ("2025-03" or "2025-03-07"), sorted
    qint64 amount = 0;
    QString method; // "Cash" or "Transfer"
    qint64 ms = 0; // time of payment
    QString by; // who collected it; may be empty

    // "R" and the last six characters of the id (the whole id when shorter), upper-cased: the
    // number printed, shared and quoted when voiding.
    QString receiptNo() const;
};

} // namespace core
