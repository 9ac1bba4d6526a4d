#pragma once

// Records a storefront order as the shop's local "Online" sale with its stock taken out, and
// voids that sale with its stock put back when the order is cancelled or returned. A storefront
// order has at most one local sale, under its own id, so neither happens twice. Each runs as
// one store transaction that re-reads the sale it depends on. Event-loop thread; the
// repository and clock must outlive the recorder.

#include "base/error.h"
#include "base/json.h"
#include "core/catalogue/product.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QString>

namespace base {
class Clock;
}

namespace data {

class PosRepository;

// An order the recorder cannot take (one without an id: "order id").
class OnlineOrderError : public base::Error
{
public:
    using base::Error::Error;
};

class OnlineOrderRecorder
{
public:
    OnlineOrderRecorder(PosRepository &repository, const base::Clock &clock);

    // False, writing nothing, when a sale of the order's id is stored; OnlineOrderError
    // "order id" when the order has none.
    bool record(const base::Json &order, const QString &staff, const QString &currency);
    // False when no sale of the order's id is stored or it is voided already. An empty reason
    // becomes "ອໍເດີອອນລາຍຖືກຍົກເລີກ".
    bool reverse(const base::Json &order, const QString &staff, const QString &reason,
            const QString &currency);

    QList<core::CartItem> cartOf(const base::Json &order, const QString &currency);
    // Moves the line's stock by `delta` sold units (negative takes out), as a sale does.
    void applyStock(const core::CartItem &line, qint64 delta, const QString &reason, const QString &user);

    static int variantIndex(const core::Product &product, const QString &label);
    static QString addressOf(const base::Json &order);

private:
    PosRepository &_repo;
    const base::Clock &_clock;
};

} // namespace data
