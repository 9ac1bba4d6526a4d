#pragma once

// Picking a product's variant by its two axis values (size and colour, or whatever the
// product names its axes). Axis values are compared after trimming blanks, so " M" typed in
// an editor still finds "M". Stateless; any thread.

#include "base/json.h"
#include "core/common/ordered_map.h"
#include "core/catalogue/product_variant.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace core {

// The names of the two axes from stored data: keys "a" then "b", each trimmed, cut to 20
// characters and kept when not empty. Anything but a JSON object gives an empty map.
TextMap parseVariantAxes(const base::Json &value);

// Two or more variants, every one with both values set.
bool isTwoAxis(const QList<ProductVariant> &variants);
// Distinct trimmed first-axis values in first-seen order.
QStringList axisAValues(const QList<ProductVariant> &variants);
// Distinct trimmed second-axis values in first-seen order; with `a`, only of that first value.
QStringList axisBValues(
        const QList<ProductVariant> &variants, const std::optional<QString> &a = {});
// The first variant with the pair of values.
std::optional<ProductVariant> variantOf(
        const QList<ProductVariant> &variants, const QString &a, const QString &b);
// The variant to select when the first value `a` is picked: the one with the current second
// value if it is in stock, else the first of `a` in stock, else none.
std::optional<ProductVariant> pickForA(const QList<ProductVariant> &variants, const QString &a,
        const std::optional<QString> &currentB = {});
bool axisAInStock(const QList<ProductVariant> &variants, const QString &a);

} // namespace core
