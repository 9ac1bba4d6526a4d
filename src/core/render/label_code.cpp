/*
 * Turns a code into a matrix of dark and light modules and draws it as bars of whole dots. Both
 * encoders deliver the same ModuleMatrix, so measuring and painting need no knowledge of the
 * library behind it. labelCodeSize picks the largest whole-dot module that fits the box, and
 * paintLabelCode calls it again for its own rectangle before it draws. No state is kept, so each
 * call encodes the code anew.
 */
#include "core/render/label_code.h"

#include "core/render/picture.h"

#include <qrencode.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace core {

namespace {

// The symbol is owned by a unique_ptr, so it is freed on the throwing paths as well.
ModuleMatrix code128(const QString &code)
{
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw LabelCodeError(QStringLiteral("ສ້າງບາໂຄດບໍ່ໄດ້"));
    symbol->symbology = BARCODE_CODE128;
    // The bytes passed in are UTF-8, which this mode tells the encoder to expect.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray utf8 = code.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
            int(utf8.size()));
    // Return codes below ZINT_ERROR are warnings, and the symbol is used despite them.
    if (rc >= ZINT_ERROR)
        throw LabelCodeError(QStringLiteral("ລະຫັດນີ້ເຮັດເປັນບາໂຄດບໍ່ໄດ້: ") + code,
                QString::fromLatin1(symbol->errtxt));
    ModuleMatrix m;
    m.width = symbol->width;
    m.rows = 1;
    m.dark.resize(size_t(m.width));
    // zint packs eight modules into a byte, lowest bit first: column 10 is bit 2 of byte 1. Only
    // row 0 is read, as Code 128 is linear.
    for (int col = 0; col < m.width; ++col)
        m.dark[size_t(col)] = (symbol->encoded_data[0][col >> 3] >> (col & 7)) & 1;
    return m;
}

ModuleMatrix qr(const QString &code)
{
    const QByteArray utf8 = code.toUtf8();
    // Version 0 lets the library choose the smallest symbol that holds the data at error
    // correction level M. A null result means that it could not encode the data.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> q(
            QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()),
                    0, QR_ECLEVEL_M),
            QRcode_free);
    if (!q)
        throw LabelCodeError(QStringLiteral("ລະຫັດນີ້ເຮັດເປັນ QR ບໍ່ໄດ້"));
    ModuleMatrix m;
    m.width = q->width;
    m.rows = q->width;
    m.dark.resize(size_t(m.width) * size_t(m.rows));
    // Only the lowest bit of each byte says whether the module is dark; libqrencode uses the
    // others to mark the module's function.
    for (size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = q->data[i] & 1;
    return m;
}

} // namespace

ModuleMatrix encodeModules(Symbology symbology, const QString &code)
{
    return symbology == Symbology::Qr ? qr(code) : code128(code);
}

int labelModules(Symbology symbology, const QString &code)
{
    const ModuleMatrix m = encodeModules(symbology, code);
    // Callers divide by this number, so an empty matrix counts as 100 modules and not as 0.
    return m.width > 0 ? m.width : 100;
}

// The code is encoded before the box is checked, so refused content throws even when the box is
// too small for a symbol.
QSize labelCodeSize(const QString &code, const QString &kind, double maxW, double maxH, int maxMod)
{
    if (code.isEmpty() || kind == u"none")
        return {0, 0};
    if (kind == u"qr") {
        const int n = labelModules(Symbology::Qr, code);
        const double side = std::min(maxW, maxH);
        // Dividing by n + 2 leaves room for one module on each side. With 21 modules and a side of
        // 117 dots, 117 / 23 gives modules of 5 dots and a symbol of 105. The upper limit is four
        // times that of a barcode, 16 dots by default.
        const int m = std::clamp(int(std::floor(side / (n + 2))), 0, 4 * maxMod);
        return m >= 1 ? QSize(n * m, n * m) : QSize(0, 0);
    }
    const int n = labelModules(Symbology::Code128, code);
    // In a box 256 dots wide, 101 modules get (256 - 16) / 101, so 2 dots each and 202 in all. The
    // width moves in whole-module steps, while the height simply fills the box.
    const int m = std::clamp(int(std::floor((maxW - 16) / n)), 0, maxMod);
    if (m >= 1 && maxH >= 8)
        return QSize(n * m, int(std::floor(maxH)));
    return {0, 0};
}

double paintLabelCode(Picture &picture, const QString &code, const QString &kind, const QRectF &rect,
        int maxMod)
{
    const QSize size = labelCodeSize(code, kind, rect.width(), rect.height(), maxMod);
    if (size.width() <= 0)
        return 0;
    // Any kind other than "qr" that gets this far is drawn as Code 128.
    const Symbology symbology = kind == u"qr" ? Symbology::Qr : Symbology::Code128;
    const ModuleMatrix m = encodeModules(symbology, code);
    const double x0 = std::floor(rect.left() + (rect.width() - size.width()) / 2);
    const double y0 = std::floor(rect.top() + (rect.height() - size.height()) / 2);
    const double mw = double(size.width()) / m.width; // whole dots by construction
    const double mh = double(size.height()) / m.rows;
    // Rounds the edges and not the sizes, so neighbouring bars that share an edge meet without a
    // gap or an overlap.
    const auto bar = [&](double left, double top, double width, double height) {
        const double l = std::round(x0 + left);
        const double r = std::max(l + 1, std::round(x0 + left + width));
        const double t = std::round(y0 + top);
        const double b = std::max(t + 1, std::round(y0 + top + height));
        picture.addBar(QRectF(QPointF(l, t), QPointF(r, b)));
    };
    for (int row = 0; row < m.rows; ++row) {
        // Runs of dark modules in a row become one bar each.
        for (int col = 0; col < m.width;) {
            if (!m.at(row, col)) {
                ++col;
                continue;
            }
            int end = col;
            while (end < m.width && m.at(row, end))
                ++end;
            bar(col * mw, row * mh, (end - col) * mw, mh);
            col = end;
        }
    }
    return size.height();
}

} // namespace core
