/*
 * Turns an icon name into a glyph and paints that glyph as text. Font family and name table are
 * read from the resources once and shared by every function here. materialIcon looks the glyph up
 * and wraps it in an icon engine, which draws it afresh for each size and mode Qt asks for. An
 * unknown name gives an empty glyph, so its icon paints nothing.
 */
#include "ui/kit/theme/material_icons.h"

#include "base/log.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

namespace ui {

namespace {

struct IconFont
{
    QString family;
    QHash<QString, char32_t> codepoints;
};

const IconFont &iconFont()
{
    // Filled on the first call and kept for the program's life, so a failed load is logged once
    // and not tried again.
    static const IconFont font = [] {
        IconFont f;
        const int id = QFontDatabase::addApplicationFont(
                QStringLiteral(":/icons/MaterialIcons-Regular.ttf"));
        if (id >= 0)
            f.family = QFontDatabase::applicationFontFamilies(id).value(0);
        else
            base::logLine(QStringLiteral("icons: cannot load the Material Icons font"));
        QFile table(QStringLiteral(":/icons/MaterialIcons-Regular.codepoints"));
        if (table.open(QIODevice::ReadOnly)) {
            while (!table.atEnd()) {
                const QList<QByteArray> parts = table.readLine().trimmed().split(' ');
                bool ok = false;
                const uint code = parts.value(1).toUInt(&ok, 16);
                // A line is a name, one space and a hexadecimal code: "x e000" maps x to U+E000.
                // Lines with another number of parts or an unreadable code are skipped.
                if (parts.size() == 2 && ok)
                    f.codepoints.insert(QString::fromLatin1(parts[0]), char32_t(code));
            }
        }
        return f;
    }();
    return font;
}

class GlyphEngine final : public QIconEngine
{
public:
    GlyphEngine(QString glyph, QColor color)
        : _glyph(std::move(glyph))
        , _color(color)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = _color;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        // The shorter side sets the size: a 24 × 16 rectangle gives a 16 pixel glyph, centred.
        painter->setFont(materialFont(qMin(rect.width(), rect.height())));
        painter->setPen(c);
        painter->drawText(rect, Qt::AlignCenter, _glyph);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap's pixels are undefined until filled, so this must come before painting.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new GlyphEngine(_glyph, _color); }

private:
    QString _glyph;
    QColor _color;
};

} // namespace

QString materialGlyph(const QString &name)
{
    const auto &codes = iconFont().codepoints;
    const auto it = codes.constFind(name);
    if (it == codes.constEnd())
        return {};
    const char32_t cp = it.value();
    return QString::fromUcs4(&cp, 1);
}

bool hasMaterialIcon(const QString &name)
{
    return iconFont().codepoints.contains(name);
}

QFont materialFont(int pixelSize)
{
    QFont f(iconFont().family);
    // Qt rejects a pixel size of zero or less, which an empty rectangle would otherwise pass on.
    f.setPixelSize(qMax(1, pixelSize));
    // Keeps Qt from taking a character the icon font lacks from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QIcon materialIcon(const QString &name, const QColor &color)
{
    // The QIcon owns the engine and deletes it.
    return QIcon(new GlyphEngine(materialGlyph(name), color));
}

} // namespace ui
