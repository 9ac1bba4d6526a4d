#pragma once

// A loyalty and credit customer of the shop, stored in its collection "members". The sale
// screen may change `points` after a sale; the other fields are set at construction.
// Value type.

#include "base/json.h"
#include "base/money.h"

#include <QString>
#include <QStringList>

namespace core {

// A prize won is a field of its own of the member's document, this prefix and a key that
// sorts by the time it was won ("prize_" + 13-digit milliseconds + "_" + an id), so prizes
// won on two devices at once both stay; `rewardHistory` lists the older list's texts first,
// then these fields' in key order.
inline constexpr char kMemberPrizePrefix[] = "prize_";

struct Member
{
    QString id;
    QString name;
    QString phone;
    qint64 points = 0;
    qint64 freeSpins = 0; // free turns of the lucky wheel
    base::Money balance; // owed from sales on credit, in the shop's currency
    bool isWholesale = false;
    QStringList rewardHistory; // "dd/MM HH:mm: prize name", one per prize won

    Member() = default;
    Member(QString id, QString name, QString phone)
        : id(std::move(id))
        , name(std::move(name))
        , phone(std::move(phone))
    { }

    // DecodeError when points or freeSpins is not an integer (a real is refused too),
    // balance not a number or rewardHistory not a list. The balance is read in `currency`, the
    // shop's base currency.
    static Member fromJson(const base::Json &map, const QString &currency);
    // As fromJson, with the document's id, and name and phone, when present, texts.
    static Member fromFirestore(
            const QString &docId, const base::Json &data, const QString &currency);
    base::Json toJson() const;

    // What the shop holds of the member's beyond the debt: payments taken for one debt on two
    // counters before either saw the other's merge, and can leave the balance below 0. Zero
    // unless the balance is below 0.
    base::Money overpaid() const { return (-balance).atLeastZero(); }
};

} // namespace core
