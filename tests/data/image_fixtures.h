/*
 * Makes plain pictures, turns them into encoded bytes and back, and compares colours loosely, so
 * that image tests need no files on disk.
 */
#pragma once

// Small pictures made in memory for the image tests.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace testimages {

inline QImage solid(int w, int h, QColor color = Qt::green)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

inline QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}

// The base64 payload of a data URL decoded.
inline QByteArray payloadOf(const QString &dataUrl)
{
    return QByteArray::fromBase64(
            dataUrl.mid(dataUrl.lastIndexOf(QLatin1Char(',')) + 1).toLatin1());
}

// Compares red, green and blue separately and ignores alpha. The limit is inclusive: a channel
// that is 40 off still passes by default, which leaves room for lossy formats.
inline bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace testimages
