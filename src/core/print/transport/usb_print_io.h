#pragma once

// USB receipt printers. This desktop build has no USB printer transport: sending answers
// false, so a USB route fails with its message and the user picks another printer.
// Event-loop thread.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QString>

namespace core {

// One USB printer found by a scan.
struct UsbPrinterInfo
{
    QString name;
    QString vendorId;
    QString productId;
};

// The USB printers attached; none on this desktop build.
QCoro::Task<QList<UsbPrinterInfo>> usbScan();

// Whether the bytes reached the printer with these ids.
QCoro::Task<bool> usbSendBytes(QString vendorId, QString productId, QByteArray bytes);

} // namespace core
