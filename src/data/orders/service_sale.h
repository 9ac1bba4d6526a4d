#pragma once

// Takings that do not come from the counter's cart (entry tickets, parking fees, market-stall
// rent) booked as ordinary orders of type "Service", stored and synchronised like any sale,
// and voided again. The caller chooses the order id, which makes booking idempotent: a ticket
// batch or a parking ticket is booked once however often its screen retries. Touches no
// stock, points, members or drawer, and prints nothing. Failures of the store reach the
// caller. Borrows the repository; event-loop thread.

#include "base/json.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace data {

class PosRepository;

class ServiceSale
{
public:
    explicit ServiceSale(PosRepository &repo);

    // Books the order `id` of `lines` paid by `method` ("Transfer" exactly stays "Transfer";
    // anything else is stored as "Cash"), taken by `by`, in the shift `shiftId` when one is
    // given; `extra` is merged last and wins over the standard keys. An id the shop already
    // has is returned at once and nothing is written.
    QString record(const QString &by, const base::Json &extra, const QString &id,
            const QList<core::CartItem> &lines, const QString &method,
            const std::optional<QString> &shiftId);

    // Voids the order `id` with `reason` ("ຍົກເລີກ" when empty); false, writing nothing, when
    // the shop has no such order or it is voided already.
    bool reverse(const QString &id, const QString &reason);

private:
    PosRepository &_repo;
};

} // namespace data
