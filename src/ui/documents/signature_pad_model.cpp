/*
 * Collects pointer positions into strokes, draws them and encodes them as a picture. The same
 * paint() serves the screen and render(), so the saved signature has the shape seen on the pad.
 * save() runs the chain: check for a line, render at three pixels per point, crop, encode as PNG,
 * then base64. Strokes are in points, crop rectangles in pixels.
 */
#include "ui/documents/signature_pad_model.h"

#include "base/money.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui::documents {

void SignatureStrokes::extend(QPointF p)
{
    // A move that arrives with no stroke begun, for example after clear() in the middle of a drag,
    // starts one instead of reaching for a last stroke that is not there.
    if (_strokes.isEmpty())
        start(p);
    else
        _strokes.last().append(p);
}

bool SignatureStrokes::hasLine() const
{
    return std::any_of(_strokes.begin(), _strokes.end(), [](const SignatureStroke &s) { return s.size() >= 2; });
}

void SignatureStrokes::paint(QPainter &painter) const
{
    QPen pen{QColor::fromRgba(kSignatureInk), kSignatureLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const SignatureStroke &s : _strokes) {
        // A path with a single point has no segment to draw, so a dot is drawn as a point, which
        // the round cap makes visible.
        if (s.size() == 1) {
            painter.drawPoint(s.first());
            continue;
        }
        QPainterPath path(s.first());
        for (int i = 1; i < s.size(); ++i)
            path.lineTo(s[i]);
        painter.drawPath(path);
    }
    painter.restore();
}

QImage SignatureStrokes::render(QSize size) const
{
    QImage image(size * kSignatureRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With the ratio set, the painter takes points: a 300 by 200 pad gives 900 by 600 pixels and
    // paint() needs no scaling of its own.
    image.setDevicePixelRatio(kSignatureRatio);
    QPainter painter(&image);
    paint(painter);
    return image;
}

// Strokes from x 50 to 150 give a left edge of (50 - 14) * 3 = 108 and a width of (100 + 28) * 3 =
// 384. The clamps keep the start inside the picture and the size between 1 and what is left of it.
QRect SignatureStrokes::crop(QSize pixels) const
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const SignatureStroke &s : _strokes)
        for (const QPointF &p : s) {
            if (first) {
                minX = maxX = p.x();
                minY = maxY = p.y();
                first = false;
                continue;
            }
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    const auto px = [](double points) { return qint64(base::roundHalfAway(points * kSignatureRatio)); };
    const qint64 w = pixels.width();
    const qint64 h = pixels.height();
    const qint64 x = std::clamp<qint64>(px(minX - kSignatureMargin), 0, std::max<qint64>(0, w - 1));
    const qint64 y = std::clamp<qint64>(px(minY - kSignatureMargin), 0, std::max<qint64>(0, h - 1));
    const qint64 cw = std::clamp<qint64>(px(maxX - minX + 2 * kSignatureMargin), 1, std::max<qint64>(1, w - x));
    const qint64 ch = std::clamp<qint64>(px(maxY - minY + 2 * kSignatureMargin), 1, std::max<qint64>(1, h - y));
    return QRect(int(x), int(y), int(cw), int(ch));
}

std::optional<QString> SignatureStrokes::save(QSize size) const
{
    if (!hasLine())
        return std::nullopt;
    QImage image = render(size);
    image.setDevicePixelRatio(1);
    const QImage cut = image.copy(crop(image.size()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!cut.save(&buffer, "PNG", 33)) // Qt maps quality q to zlib level (100 - q) * 9 / 91: 33 is 6
        return std::nullopt;
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace ui::documents
