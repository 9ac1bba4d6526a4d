#pragma once

// The sales dashboard's corrections of a sold bill, each one store transaction that re-reads
// the stored bill: another payment method (split amounts only for "Split", the amount received
// set to the total for cash), a void (status, reason, stock, points and a credit sale's debt),
// and an edit (the stored bill replaced, then its stock and points moved). A bill the store no
// longer holds changes nothing and raises the store's "ບໍ່ພົບບິນ " + id. Borrows the repository
// and the corrections, which outlive it. Event-loop thread.

#include "base/json.h"
#include "core/sale/order.h"

#include <QString>

#include <optional>

namespace data {

class OrderCorrections;
class PosRepository;

class BillCorrections
{
public:
    BillCorrections(PosRepository &repo, OrderCorrections &corrections);

    // A credit bill whose debt is still open keeps its method: the member's debt would stand
    // while the bill reads paid (base::Error with the Lao reason).
    void changePayment(const QString &orderId, const QString &method,
            const std::optional<base::Json> &split, const QString &currency);
    // False when the bill was voided already.
    bool voidBill(const QString &orderId, const QString &reason, const QString &currency);
    // Replaces the stored bill `old.id` with `edited` and moves stock and points from the bill
    // as stored (not from `old`, which may be a stale copy); the stored status stays. A voided
    // bill is not edited (base::Error with voidedNotEditable()).
    void editBill(const core::Order &old, const core::Order &edited, const QString &currency);
    static QString voidedNotEditable(); // "ບິນນີ້ຖືກຍົກເລີກແລ້ວ — ແກ້ໄຂບໍ່ໄດ້"

private:
    base::Json storedOrThrow(const QString &orderId);

    PosRepository &_repo;
    OrderCorrections &_corrections;
};

} // namespace data
