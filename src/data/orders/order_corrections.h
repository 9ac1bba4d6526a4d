#pragma once

// What an edited or voided bill changes besides the order document: stock (recipes, variants,
// tracked products, serial units) with its movements, the member's points, a credit sale's
// debt, and the counter's own lists with their preference copies.
//
// Invariants:
//  1. Each correction runs in one store transaction: it is applied whole, or (when a write
//     fails) not at all, and the failure reaches the caller with the lists unchanged.
//  2. A void reverses what the sale booked, once: whether it was voided already, and what it
//     booked, are read from the stored order inside the void's transaction, never from the
//     caller's copy (a list shown earlier, here or on another counter, may be stale). Only an
//     order the store does not hold is reversed from the copy given.
//  3. An edit moves the store as the sale did: the old bill's lines come back and the
//     edited bill's go out, and the member's points follow the edited total.
//
// The dashboard writes an edited order itself before asking for the correction; a void marks
// the stored order voided here, in the same transaction. Borrows the repository and the
// preferences, which must outlive it; event-loop thread.

#include "core/catalogue/product.h"
#include "core/membership/member.h"
#include "core/sale/order.h"

#include <QList>
#include <QString>

#include <optional>

namespace base {
class Prefs;
}

namespace data {

class PosRepository;

// The counter's lists that a correction updates in place.
struct CounterLists
{
    QList<core::Product> products;
    QList<core::Order> sales;
    QList<core::Member> members;
};

class OrderCorrections
{
public:
    // What became of a change asked for from a list.
    enum class Outcome {
        Done,
        AlreadyHandled, // the stored order is no longer in the state the list showed
        Missing, // the shop holds no such order
    };

    // "ຍົກເລີກ (ລໍຖ້າຊຳລະ ບໍ່ໄດ້ຈ່າຍ)": the reason of a bill whose money never came.
    static QString unpaidReason();

    // `user` is the acting name written on stock movements; `mirrors`, when given, receives
    // the lists' preference copies.
    OrderCorrections(PosRepository &repo, QString user, base::Prefs *mirrors = nullptr);

    // Applies the edit of `old` into `edited`; `lists`, when given, follow it and are
    // mirrored ("products", "sales", "members"). Returns the points the edited bill earns.
    // `old` must be the bill as the store held it before the edit (BillCorrections reads it
    // in the edit's transaction): a copy shown earlier would move stock from what it showed.
    qint64 applyEdit(const core::Order &old, const core::Order &edited,
            CounterLists *lists = nullptr);

    // Reverses the sale `order` voided for `reason`; `lists`, when given, show it voided and
    // "sales" is mirrored. False, changing nothing, for an order already voided.
    bool applyVoid(const core::Order &order, const QString &reason, const QString &currency,
            CounterLists *lists = nullptr);

    // Voids and reverses the stored order `orderId`; false when the shop has no such order
    // or it is voided already.
    bool voidStored(const QString &orderId, const QString &reason, const QString &currency);

    // An awaiting QR sale whose money never came: voided and reversed for unpaidReason(),
    // only while the stored order is still "awaiting".
    Outcome cancelAwaiting(const QString &orderId, const QString &currency);
    // An awaiting QR sale whose money came: "completed", only while the stored order is
    // still "awaiting".
    Outcome confirmAwaitingPaid(const QString &orderId);

private:
    bool memberStored(const QString &memberId);
    enum class Copy { Allowed, Refused }; // may an order the store lacks be reversed from the copy
    Outcome reverse(const core::Order &given, const QString &reason,
            const std::optional<QString> &requiredStatus, Copy copy, CounterLists *lists,
            const QString &currency);

    PosRepository &_repo;
    QString _user;
    base::Prefs *_mirrors;
};

} // namespace data
