#pragma once

// The command language of the PUQU family of Bluetooth thermal printers (names "TQ-123456",
// "PQ-…", "AQ-…", "Q1-…", "U20-…", optionally followed by "(BLE)"). Everything is printed as a
// picture: a raster job is an 8-byte header followed by the picture's dots, either plain (cut
// into chunks, one write each) or, for Bluetooth LE links, as one block of run records. An
// 8-byte settings command sets the darkness and the paper type. 8 dots per millimetre.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace core {

// Where the paper lies in the printer's paper path when it is wider than the picture.
enum class PuquAlign { Left, Center, Right };

// "left", "center", "right": what the preferences store.
QString puquAlignName(PuquAlign align);

// The name has the family pattern (a prefix, a hyphen, six digits or more, an optional
// "(BLE)"), blanks around it and letter case aside. An absent name is not PUQU.
bool looksLikePuqu(const std::optional<QString> &name);
// 768 for a "TQ-" printer; 0 (the picture's own width) for the others.
int puquPaperDots(const std::optional<QString> &name);
// The stored placement when it names one exactly, else right on "TQ-" paper, else center.
PuquAlign puquAlignOf(const std::optional<QString> &stored, const std::optional<QString> &name);

// Darkness held within 0…11, paper type within 0…4.
QByteArray puquSettingsCommand(int darkness, int paper);

// The header of a raster job `width` dots wide (a multiple of 8) and `height` rows high.
QByteArray puquHeader(int width, int height, int dataLength, bool ble = false);
// Bytes per plain chunk for a job `width` dots wide: 256, 384, 512 or 768.
int puquChunkSize(int width);
// The run records of a bitmap of `rows` rows of `bytesPerRow` bytes (at most 255).
QByteArray puquCompressRows(const QByteArray &bitmap, int bytesPerRow, int rows);
// A pixel prints black: opaque enough (alpha 128 or more) and dark (luma below 120).
bool puquIsBlack(int red, int green, int blue, int alpha);

// The packets of one job: the header, then the plain chunks or the compressed block. The
// picture is shifted `offsetDots` from its placement on paper `paperDots` wide (0: as wide as
// the picture), never off the paper. Throws ArgumentError for a height outside 1…65,535 and
// for a compressed job wider than 2,040 dots.
QList<QByteArray> puquPackets(const QImage &picture, PuquAlign align, bool compressed, int offsetDots,
        int paperDots);

// The test print: a framed text area with the product name, "==== TEST PRINT (PUQU) ====",
// "Printer connected OK" and the caption, and under it a QR code sized to the width, whose
// scan shows whether the darkness is right.
QImage puquTestImage(const QString &caption, int width);

} // namespace core
