#pragma once

// Code 128 and QR symbols drawn on the printer's dot grid: whole-dot modules, the origin on a
// whole dot, every bar at least one dot, no anti-aliasing, so thermal printers at 8 dots per
// mm print clean bars. Code 128 comes from libzint, QR module matrices from libqrencode. The
// 16-dot quiet zone and 8-dot minimum height of a Code 128 box are dots, not scaled. Stateless.

#include "base/error.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

namespace core {

class Picture;

enum class Symbology { Code128, Qr };

// Content an encoder cannot write (a Lao letter in Code 128). The message is Lao.
class LabelCodeError : public base::Error
{
public:
    using base::Error::Error;
};

// The modules of a symbol: `rows` rows of `width` modules (one row for Code 128).
struct ModuleMatrix
{
    int width = 0;
    int rows = 0;
    std::vector<bool> dark;
    bool at(int row, int col) const { return dark[size_t(row) * size_t(width) + size_t(col)]; }
};

// Throws LabelCodeError for content the encoder refuses.
ModuleMatrix encodeModules(Symbology symbology, const QString &code);

// Modules across the symbol.
int labelModules(Symbology symbology, const QString &code);

// The symbol drawn for `kind` ("barcode", "qr", "none") in a box of maxW × maxH dots, or (0, 0)
// when there is no code, no symbol, or it cannot fit with modules of at least one dot.
QSize labelCodeSize(const QString &code, const QString &kind, double maxW, double maxH, int maxMod = 4);

// Draws the symbol centred in `rect` as bars; returns its height in dots, 0 when not drawn.
double paintLabelCode(Picture &picture, const QString &code, const QString &kind, const QRectF &rect,
        int maxMod = 4);

} // namespace core
