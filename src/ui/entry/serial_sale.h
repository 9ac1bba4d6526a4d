#pragma once

// Selling one serial-numbered unit (a phone by its IMEI): the rules of the serial sheet. Any
// non-empty IMEI is accepted, received into stock or not; one already on a line of the same
// product is refused (another product's line does not count). Stateless; event-loop thread.

#include "base/json.h"
#include "core/catalogue/device_unit.h"
#include "core/catalogue/product.h"
#include "core/sale/cart.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace ui {

// The warranty field as months: grouping commas removed, 0 when it is no whole number.
qint64 warrantyMonthsFrom(const QString &text);

struct SerialAdd
{
    enum class Kind { Blank, InCart, Refused, Added };
    Kind kind = Kind::Blank;
    QString message; // shown as a message bar; empty for Refused (the gate has spoken)
};

// The IMEI (trimmed) as a serial line handed to `add` (the cart's add operation, false when
// the gate refused it), unless blank or already in `cart` for this product.
SerialAdd addImei(const core::Cart &cart, const core::Product &product, const QString &imei,
        const QString &variantLabel, const QString &warrantyText, const QString &currency,
        const std::function<bool(const core::CartItem &)> &add);

} // namespace ui
