#pragma once

// USB receipt printers. This desktop build has no USB printer transport: sending answers
// false, so a USB route fails with its message and the user picks another printer.
// Event-loop thread.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

namespace core {

// Whether the bytes reached the printer with these ids.
QCoro::Task<bool> usbSendBytes(QString vendorId, QString productId, QByteArray bytes);

} // namespace core
