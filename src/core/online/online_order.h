#pragma once

// How a storefront order becomes a local sale: its cart lines, delivery address and the sale
// map, and the warning shown while the order's sale flags and its status are out of step.
// Pure functions over the order map as the shop's `online_orders` copy holds it.

#include "base/json.h"
#include "core/catalogue/product.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

namespace core {

// The map under `key`; an empty map when missing, not a map, or `map` is not one.
const base::Json &onlineMapOf(const base::Json &map, std::string_view key);

// Reasons written with the stock movements of an online sale.
QString onlineSaleReason(const QString &orderId);                          // "ຂາຍອອນລາຍ <id>"
QString onlineReturnReason(const QString &orderId, const QString &reason); // "ຄືນຈາກອອນລາຍ <id>: <reason>"
QString defaultOnlineVoidReason();                                         // "ອໍເດີອອນລາຍຖືກຍົກເລີກ"

// Runs of white space made one blank, outer white space removed.
QString normVariantLabel(const QString &label);
// The first variant whose label matches `label` up to white space; -1 when none.
int variantIndex(const Product &product, const QString &label);

// Address, district and province, trimmed, empty ones dropped, joined by ", ".
QString onlineAddressOf(const base::Json &order);

// The product a line names that the catalogue does not hold: sold at the line's price in
// category "Online", never stored and never stock-tracked; the price as money in `currency`.
Product onlineSubstituteProduct(const base::Json &line, const QString &currency);

using ProductLookup = std::function<std::optional<Product>(const QString &id)>;
// The order's lines as cart lines; a variant line carries its variant's own label.
QList<CartItem> onlineCartOf(
        const base::Json &order, const ProductLookup &lookup, const QString &currency);

// The local sale of an order: type "Online", paid "Split" (deposit by transfer, the rest in
// cash) when a cash-on-delivery deposit was paid, else "COD" or "QR".
base::Json onlineSaleMap(const base::Json &order, const QList<CartItem> &lines,
        const QString &staff, qint64 nowMs, const QString &currency);

// "ຍັງບໍ່ໄດ້ລົງບິນຂາຍ" for an accepted order not yet recorded, "ຍັງບໍ່ໄດ້ຄືນສະຕັອກ" for a
// cancelled or returned order recorded but not reversed; none otherwise.
std::optional<QString> posProblem(const base::Json &order);

} // namespace core
