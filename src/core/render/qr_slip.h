#pragma once

// The slip that stands on a table for guests to scan and order: the table's caption, the QR
// code drawn whole with sharp modules, and the hint "ສະແກນສັ່ງ". Always 384 pixels wide (58 mm
// paper), strictly black and white. The thread that has the application object.

#include "core/render/picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace core {

// `qr` is square; its width is its drawn size, even when wider than the slip.
Picture buildQrSlipPicture(const QImage &qr, const QString &caption);
QByteArray buildQrSlipPng(const QImage &qr, const QString &caption);

} // namespace core
