#pragma once

// A product's stock split into its pack units, largest first: 27 with a box of 12 and a pack
// of 6 reads "= 2 box 3". Shown beside the stock on the product tab and in the stock-out and
// restock dialogs. Any thread.

#include "core/catalogue/product.h"

#include <QString>

namespace core {

// "" when the product has no pack units, its stock is 0 or below, or nothing splits.
QString stockBreakdown(const Product &product);

} // namespace core
