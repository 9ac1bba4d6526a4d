#pragma once

// Turning the priced sizes of a product into variants, for a shop that needs a separate
// stock per size (small and large cakes counted apart). Stateless; any thread.

#include "core/catalogue/form/form_rows.h"
#include "core/common/ordered_map.h"

#include <QList>
#include <QString>

namespace core {

// One variant per size of `saleMode` ("sml": S, M, L; else M, L) whose price in `prices`
// (keyed by size code, missing = 0) is above 0; M is always kept. Each is named as the
// dialogs name the size, or "ນ້ອຍ"/"ກາງ"/"ໃຫຍ່" where nothing names it, and starts with no
// stock, barcode or wholesale price; prices stay in the currency they are given in.
QList<FormVariant> variantsFromSizes(const TextMap &categoryNames, const QString &saleMode,
        const AmountMap &prices, const TextMap &productNames);

} // namespace core
