/*
 * Builds small repeatable documents and images for the page tests, then picks a painted page apart
 * item by item. A test hands the document to a page builder, and the lookup helpers walk the
 * resulting display list in its own order, so positions in their results also tell what is drawn
 * above what. Text is compared as whole draw items, not as substrings.
 */
#pragma once

// Documents and seller blocks for page tests, and reading a page's display list.

#include "core/documents/doc_models.h"
#include "core/render/picture.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

#include <optional>

namespace doctest {

inline constexpr qint64 kPageTestNow = 1741132800000; // 2025-03-05

// Each line is priced at 1000 times its number with quantity 1, so the default two lines total
// 3,000, a sum the tests expect in print.
inline core::InvoiceDoc makeDoc(core::DocType type, const QString &templateKey, int lines = 2)
{
    core::InvoiceDoc d(QStringLiteral("d1"), templateKey, QStringLiteral("phetsarath"), {}, kPageTestNow);
    d.type = type;
    d.number = QStringLiteral("INV-0007");
    d.customerName = QStringLiteral("ທ້າວ ສົມໃຈ");
    for (int i = 0; i < lines; ++i)
        d.items.append(core::LineItem::of(QStringLiteral("L%1").arg(i + 1), 1000 * (i + 1), 1));
    return d;
}

// Returns bare Base64 without a data URL prefix; a caller that needs the prefix puts it in front.
inline QString pngB64(int w, int h, QColor color = Qt::blue)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

inline QStringList pageTexts(const core::Picture &p)
{
    QStringList out;
    for (const core::DrawItem &i : p.items())
        if (i.kind == core::DrawItem::Kind::Text)
            out << i.text.text();
    return out;
}

inline std::optional<core::DrawItem> findText(const core::Picture &p, const QString &text)
{
    for (const core::DrawItem &i : p.items())
        if (i.kind == core::DrawItem::Kind::Text && i.text.text() == text)
            return i;
    return std::nullopt;
}

inline QList<core::DrawItem> itemsOf(const core::Picture &p, core::DrawItem::Kind kind)
{
    QList<core::DrawItem> out;
    for (const core::DrawItem &i : p.items())
        if (i.kind == kind)
            out << i;
    return out;
}

// Filled rectangles of `color` that cover the point.
inline int fillsAt(const core::Picture &p, QRgb color, QPointF at)
{
    // A zero stroke marks a filled rectangle, so outlines are left out; overlapping fills each
    // count.
    int n = 0;
    for (const core::DrawItem &i : p.items())
        if (i.kind == core::DrawItem::Kind::Rect && i.stroke == 0 && i.color == color && i.rect.contains(at))
            ++n;
    return n;
}

// Qt's PDF maps some Lao mark glyphs to no text: compare with combining marks removed.
inline QString withoutMarks(const QString &s)
{
    // Both sides of a comparison must go through here, or a mark kept on one side makes equal
    // words differ.
    QString out;
    for (const QChar c : s)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining)
            out += c;
    return out;
}

} // namespace doctest
