#pragma once

// The shop's stall tenants, rent receipts and closing days: reading them for the rent screen,
// and the collections and voids that each write a receipt together with its sale. Borrows the
// repository; event-loop thread. Failures of the store reach the caller.

#include "core/rent/rent_periods.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace data {

class PosRepository;

struct RentLoad
{
    std::vector<core::Tenant> tenants; // readable ones, in stall order
    std::vector<core::RentPayment> payments; // readable ones, newest first
    core::RentClosed closed;
};

class RentBook
{
public:
    explicit RentBook(PosRepository &repo);

    RentLoad load();

    // Collects `keys` from the tenant now: stores the receipt whole and, when its amount is at
    // least 1, books one "Service" sale per period with the one line "rent:" + tenant id, in
    // one transaction: all stay or none does. Gives the receipt, whose id follows from the
    // tenant and its first period (core::rentReceiptId); a period's sale is "RNT-" +
    // rentReceiptId of the tenant and that period, so the first is "RNT-" + receipt id and
    // two devices collecting one period on receipts that begin alike or not book one sale
    // for it. A period the store holds a receipt for that is not voided is not collected
    // again: base::Error (alreadyCollected and the periods), nothing written.
    core::RentPayment collect(const core::Tenant &tenant, const QStringList &keys,
            const QString &method, const QString &by, const std::optional<QString> &shiftId,
            const QString &currency);

    // Marks the stored receipt voided by `by` and voids its sales with "ຍົກເລີກໃບຮັບຄ່າເຊົ່າ " and
    // the receipt number, in one transaction; a period's sale that another receipt not voided
    // also holds stays. False, writing nothing, for a receipt the shop
    // does not have or has voided already.
    bool voidPayment(const QString &paymentId, const QString &by);

    static QString alreadyCollected(); // "ງວດນີ້ເກັບແລ້ວ: "

    void saveTenant(const core::Tenant &tenant);
    void saveClosed(const core::RentClosed &closed);

private:
    PosRepository &_repo;
};

} // namespace data
