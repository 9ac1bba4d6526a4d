#pragma once

// The strokes of a signature drawn on the pad and how they become the saved picture: only the
// strokes, on a transparent background, at three pixels per point, cut to the drawn area with
// a margin of 14 points kept inside the picture. Plain values; no widgets.

#include <QList>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace ui::documents {

using SignatureStroke = QList<QPointF>;

inline constexpr double kSignatureRatio = 3.0;
inline constexpr double kSignatureMargin = 14.0;
inline constexpr QRgb kSignatureInk = 0xFF14203A;
inline constexpr double kSignatureLineWidth = 3.2;

class SignatureStrokes
{
public:
    const QList<SignatureStroke> &strokes() const { return _strokes; }
    bool isEmpty() const { return _strokes.isEmpty(); }
    void start(QPointF p) { _strokes.append(SignatureStroke{p}); }
    void extend(QPointF p);
    void clear() { _strokes.clear(); }
    // Whether any stroke is a line (two points or more): dots alone are no signature.
    bool hasLine() const;

    // Straight segments through each stroke's points, a dot for a one-point stroke.
    void paint(QPainter &painter) const;
    // The strokes alone on a transparent picture of `size` points at the pad's ratio.
    QImage render(QSize size) const;
    // The part of a `pixels` picture the strokes cover, with the margin, inside the picture.
    QRect crop(QSize pixels) const;
    // The picture of `size` points cut to the strokes, as base64 PNG (level 6); none for dots.
    std::optional<QString> save(QSize size) const;

private:
    QList<SignatureStroke> _strokes;
};

} // namespace ui::documents
