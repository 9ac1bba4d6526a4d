#pragma once

// The parcel label drawn in black on white at a given pixel width: laid out for 576 pixels and
// scaled, the tracking QR beside the sender block above 576 and under it at 576 and below.

#include "core/online/shipping_label.h"
#include "core/render/picture.h"

#include <QByteArray>

namespace core {

Picture shippingLabelPicture(const ShippingLabel &label, double width, bool showPaid = true);
QByteArray buildShippingLabelPng(const ShippingLabel &label, double width, bool showPaid = true);

} // namespace core
