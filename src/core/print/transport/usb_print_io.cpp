/*
 * Answers both USB calls without touching a device: sending gives false, scanning an empty list.
 */
#include "core/print/transport/usb_print_io.h"

namespace core {

QCoro::Task<bool> usbSendBytes(QString vendorId, QString productId, QByteArray bytes)
{
    Q_UNUSED(vendorId)
    Q_UNUSED(productId)
    Q_UNUSED(bytes)
    co_return false;
}

QCoro::Task<QList<UsbPrinterInfo>> usbScan()
{
    co_return {};
}

} // namespace core
