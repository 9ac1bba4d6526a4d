#pragma once

// The cash-on-delivery guard's rules over online order maps: the phone form the block list
// keeps, a buyer's record over earlier orders, the server's suspicion marks and the deposit
// of an order paid on delivery. Pure functions; the block lists themselves are kept by
// `data::CodGuard`.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace core {

// Digits only; a leading "856" dropped; "0" put in front of anything left that lacks it.
// "+856 20 5555 1234" -> "02055551234"; "856" -> "".
QString normPhone(const QString &phone);

enum class BuyerKind { New, Regular, Returned, Blocked };

// One buyer phone over the shop's online orders.
struct PhoneHistory
{
    qint64 received = 0;  // "completed"
    qint64 returned = 0;  // "returned"
    qint64 cancelled = 0; // "rejected" or "cancelled"
    bool blocked = false;

    BuyerKind kind() const;
    QString label() const;
    QString shortLabel() const;
    // The grey count line, empty when the buyer has no counted order.
    QString countLine() const;
};

// Counts `orders` of `phone` (compared normalised), leaving out the order `excludeId` and
// orders whose customer is not a map. Other statuses count nowhere.
PhoneHistory phoneHistoryOf(const std::vector<base::Json> &orders, const QString &phone,
                            const QString &excludeId, bool blocked);

// The order's `suspect` list in text form, empty texts left out (blank ones kept); a
// `suspect` that is not a list gives none.
QStringList suspectReasons(const base::Json &order);
bool isSuspectOrder(const base::Json &order);

// The deposit of a cash-on-delivery order in whole units (rounded half away from zero);
// 0 for any other method or when none is given.
qint64 depositOf(const base::Json &order);

} // namespace core
