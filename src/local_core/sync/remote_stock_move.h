#pragma once

#include <QString>

namespace local_core {

// One stock movement record from the server: `delta` added to `product` by the installation
// `device`. `cursor` is the position to pass to read the records after it.
struct RemoteStockMove
{
    QString product;
    double delta = 0;
    QString device;
    QString cursor;
    QString key; // the movement's key as the server holds it; empty when it has none
    QString variant; // the label of the product's variant it changed; empty: the product's own
    // A variant's opening (local_core::variantOpeningRef), told by its key: a device that
    // holds the variant has that stock already and adds nothing.
    bool opening = false;
    // A change made once in the shop (local_core::onceStockRef) that this device made too: the
    // ref id it keeps for it. Another device's is in the local stock already.
    QString onceRef;
};

} // namespace local_core
