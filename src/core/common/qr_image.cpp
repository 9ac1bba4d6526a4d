/*
 * Encodes text as a QR module matrix and renders it either as pixels or through a painter. crispQr
 * chains the steps: qrMatrix encodes, crispQrLayout picks whole-pixel sizes, and the loops fill
 * each dark module. paintQr takes a ready matrix and scales it to a box, with fractional cells
 * allowed.
 */
#include "core/common/qr_image.h"

#include <qrencode.h>

#include <QPainter>
#include <QRectF>

#include <cmath>

namespace core {

std::optional<QrMatrix> qrMatrix(const QString &payload, QrLevel level)
{
    // Indexed by QrLevel's value, so the order here must match the enum's.
    static const QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    const QByteArray utf8 = payload.toUtf8();
    if (utf8.isEmpty())
        return std::nullopt;
    // Version 0 lets the library choose the smallest version that fits. The result belongs to the
    // caller and is released below once copied.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, levels[int(level)], QR_MODE_8, 1);
    if (!code)
        return std::nullopt;
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(size_t(m.size) * m.size);
    // The lowest bit of each byte says whether the module is dark; the other bits describe its
    // role in the code.
    for (size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return m;
}

CrispQrLayout crispQrLayout(int n, double target)
{
    CrispQrLayout l;
    l.module = 2;
    l.quiet = 4;
    // A narrower quiet zone wins only if it buys a larger module. With n = 25 and target 200,
    // quiet 4, 3 and 2 all give 6 pixels and quiet 1 gives 7, so content is 189, side 192 and
    // offset 1.
    for (int k = 4; k >= 1; --k) {
        const int c = int(std::floor(target / double(n + 2 * k)));
        if (c > l.module) {
            l.module = c;
            l.quiet = k;
        }
    }
    auto measure = [&] {
        l.content = l.module * (n + 2 * l.quiet);
        l.side = (l.content + 7) / 8 * 8;
    };
    measure();
    // Rounding up to 8 can overshoot the target. With n = 29 and target 100, module 3 and quiet 2
    // give content 99 but side 104, so the module drops to 2 and the side to 72. The quiet zone
    // stays as chosen.
    while (l.side > target && l.module > 2) {
        --l.module;
        measure();
    }
    l.offset = (l.side - l.content) / 2;
    return l;
}

std::optional<QImage> crispQr(const QString &payload, double target)
{
    const std::optional<QrMatrix> m = qrMatrix(payload);
    if (!m)
        return std::nullopt;
    const CrispQrLayout l = crispQrLayout(m->size, target);
    QImage img(l.side, l.side, QImage::Format_RGB32);
    if (img.isNull())
        return std::nullopt;
    img.fill(Qt::white);
    const QRgb black = qRgb(0, 0, 0);
    const int origin = l.quiet * l.module + l.offset;
    for (int r = 0; r < m->size; ++r) {
        for (int c = 0; c < m->size; ++c) {
            if (!m->at(r, c))
                continue;
            const int x0 = origin + c * l.module;
            const int y0 = origin + r * l.module;
            for (int y = y0; y < y0 + l.module; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                std::fill(line + x0, line + x0 + l.module, black);
            }
        }
    }
    return img;
}

void paintQr(QPainter &painter, const QrMatrix &matrix, const QRectF &box)
{
    if (matrix.size <= 0)
        return;
    // The shorter side sets the cell, so modules stay square and the code sits at the top left of
    // an oblong box.
    const double cell = std::min(box.width(), box.height()) / matrix.size;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int r = 0; r < matrix.size; ++r) {
        // Runs of dark modules as one rectangle each: fewer, seamless shapes on the page.
        int c = 0;
        while (c < matrix.size) {
            if (!matrix.at(r, c)) {
                ++c;
                continue;
            }
            int end = c;
            while (end < matrix.size && matrix.at(r, end))
                ++end;
            painter.drawRect(QRectF(box.x() + c * cell, box.y() + r * cell, (end - c) * cell, cell));
            c = end;
        }
    }
    painter.restore();
}

} // namespace core
