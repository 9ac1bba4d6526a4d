/*
 * Resets the cart with the six fields kept beside it, or swaps in a document's lines while
 * dropping just activeHold.
 */
#include "core/counter/counter_cart.h"

namespace core {

void CounterCart::clear()
{
    cart.clear();
    activeHold.reset();
    reservedQueueNo = 0;
    previewQueueNo = 0;
    roundTable.clear();
    roundSent.clear();
    pulls.clear();
}

void CounterCart::pullDocument(QList<CartItem> lines)
{
    cart.replace(std::move(lines));
    activeHold.reset();
}

} // namespace core
