#pragma once

// Checks of what a page shows: every text shaped with the font its widget draws it in, for
// characters that come out as the missing-glyph box (glyph 0 of the font chosen for them);
// the band a line edit draws its text in.

#include "ui/kit/widgets/label_text.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

namespace pagecheck {

// The lines of `text` drawn in `font` that hold a missing glyph, each as "<line> [<family>]".
inline QStringList missingIn(const QString &text, const QFont &font)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QTextLayout layout(line, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            if (run.glyphIndexes().contains(0u)) {
                out << line + QStringLiteral(" [") + run.rawFont().familyName()
                                + QStringLiteral("]");
                break;
            }
        }
    }
    return out;
}

// The texts of `top` and every widget in it (labels, buttons, fields and their placeholders,
// shown or not) with a missing glyph, each named by its widget.
inline QStringList missingGlyphs(QWidget *top)
{
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    QStringList out;
    for (QWidget *w : widgets) {
        w->ensurePolished();
        QStringList texts;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << ui::plainText(label);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->text() << edit->placeholderText();
        for (const QString &text : std::as_const(texts))
            for (const QString &missing : missingIn(text, w->font()))
                out << w->objectName() + QStringLiteral(": ") + missing;
    }
    return out;
}

// The band a line edit draws its text in, inside the theme's padding and border; text
// taller than it is cut.
inline QRect textBand(QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame()
            ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
            : 0;
    const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins());
}

} // namespace pagecheck
