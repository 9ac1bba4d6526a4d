#pragma once

// What an edited or voided bill changes besides the order document: stock (recipes, variants,
// tracked products, serial units) with its movements, the member's points, a credit sale's
// debt, and the counter's own lists with their preference copies.
//
// Invariants:
//  1. Each correction runs in one store transaction: it is applied whole, or (when a write
//     fails) not at all, and the failure reaches the caller with the lists unchanged.
//  2. A void reverses what the sale booked, once: an order given as already "voided" is not
//     reversed again.
//  3. An edit moves the store as the sale did: the old bill's lines come back and the
//     edited bill's go out, and the member's points follow the edited total.
//
// The dashboard writes the edited or voided order itself before asking for the correction;
// a void of an order the store still holds as not voided marks it voided here, in the same
// transaction (an awaiting bill cancelled at the counter). Borrows the repository and the
// preferences, which must outlive it; event-loop thread.

#include "core/catalogue/product.h"
#include "core/membership/member.h"
#include "core/sale/order.h"

#include <QList>
#include <QString>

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
    // "ຍົກເລີກ (ລໍຖ້າຊຳລະ ບໍ່ໄດ້ຈ່າຍ)": the reason of a bill whose money never came.
    static QString unpaidReason();

    // `user` is the acting name written on stock movements; `mirrors`, when given, receives
    // the lists' preference copies.
    OrderCorrections(PosRepository &repo, QString user, base::Prefs *mirrors = nullptr);

    // Applies the edit of `old` into `edited`; `lists`, when given, follow it and are
    // mirrored ("products", "sales", "members"). Returns the points the edited bill earns.
    qint64 applyEdit(const core::Order &old, const core::Order &edited,
            CounterLists *lists = nullptr);

    // Reverses the sale `order` voided for `reason`; `lists`, when given, show it voided and
    // "sales" is mirrored. False, changing nothing, for an order already voided.
    bool applyVoid(const core::Order &order, const QString &reason, CounterLists *lists = nullptr);

    // Voids and reverses the stored order `orderId`; false when the shop has no such order
    // or it is voided already.
    bool voidStored(const QString &orderId, const QString &reason);

private:
    bool memberStored(const QString &memberId);

    PosRepository &_repo;
    QString _user;
    base::Prefs *_mirrors;
};

} // namespace data
