#pragma once

// The ESC/POS bytes the receipt printers get. Every job arrives as raster dots (Lao script
// included); no code page or initialisation command is ever sent, and text lines only in the
// printer test tickets (escpos_text.h). A pixel prints as a dot
// when its integer grey level is below 128; bits are most significant first.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace core::escpos {

// ESC 7 7 n 2 for heat levels 1, 2, 3 (n = 120, 160, 200); nothing for any other level.
QByteArray densityCmd(int level);
// ESC J k, as many as needed with k at most 255; nothing for n <= 0.
QByteArray feedDots(int n);
QByteArray cutPaper();         // GS V 0
QByteArray resetLineSpacing(); // ESC 2
// ESC 2, feed 176 dots, cut.
QByteArray finishJob();

// Centred, single-byte mode, line spacing 0, then ESC * 33 stripes of 24 dot rows (the height
// padded with blank rows up to the next multiple of 24 above it), then ESC 2.
QByteArray columnImage(const QImage &image);
// The same without the centring and mode bytes: line spacing 0, the stripes, ESC 2.
QByteArray columnStripes(const QImage &image);
// Single-byte mode, then GS v 0 with whole bytes per row (a width that is no multiple of 8 is
// padded with white).
QByteArray rasterImage(const QImage &image);

// The whole stream of one receipt-class job: density, the picture as a column image, the QR
// (when given) as a raster image, then the end of the job.
QByteArray receiptJob(int densityLevel, const QImage &picture, const std::optional<QImage> &qr);

} // namespace core::escpos
