/*
 * The label tests use these functions to check a symbol in two ways: by the geometry of its bars
 * in the picture, and by decoding the drawn pixels with ZXing.
 */
#pragma once

// Reading label pictures in tests: items by kind, bars on whole dots, and symbols read back
// from the rendered pixels.

#include "core/render/picture.h"

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

#include <QImage>

#include <cmath>
#include <string>

namespace rendertest {

inline QList<core::DrawItem> ofKind(const core::Picture &p, core::DrawItem::Kind kind)
{
    QList<core::DrawItem> out;
    for (const core::DrawItem &i : p.items())
        if (i.kind == kind)
            out << i;
    return out;
}

// The edges are compared exactly, without tolerance, because a bar on a fraction of a dot would
// print with a blurred edge.
inline bool onWholeDots(const QRectF &r)
{
    return r.left() == std::floor(r.left()) && r.top() == std::floor(r.top())
            && r.right() == std::floor(r.right()) && r.bottom() == std::floor(r.bottom()) && r.width() >= 1
            && r.height() >= 1;
}

// The bounds of all bars.
inline QRectF barBounds(const core::Picture &p)
{
    // A picture without bars gives a null rectangle.
    QRectF bounds;
    for (const core::DrawItem &b : ofKind(p, core::DrawItem::Kind::Bar))
        bounds = bounds.isNull() ? b.rect : bounds.united(b.rect);
    return bounds;
}

inline std::string readBack(const QImage &image, ZXing::BarcodeFormat format)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    // The view does not copy the pixels, so the grey image must live until decoding ends. Qt pads
    // its rows to 4 bytes, hence the explicit row length.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
            int(gray.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? ZXing::TextUtfEncoding::ToUtf8(r.text()) : std::string("<unreadable>");
}

inline std::string readBack(const core::Picture &p, ZXing::BarcodeFormat format)
{
    return readBack(p.toImage(), format);
}

} // namespace rendertest
