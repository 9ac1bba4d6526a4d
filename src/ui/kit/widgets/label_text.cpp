/*
 * Prepares text for Qt widgets: setWrappedText shows a version with Lao breaks and keeps the
 * original in a property, which plainText reads back; buttonText doubles ampersands.
 */
#include "ui/kit/widgets/label_text.h"

#include "base/lao_text.h"

#include <QLabel>

namespace ui {

void setWrappedText(QLabel *label, const QString &text, int lineHeightPercent)
{
    label->setProperty("plainText", text);
    label->setWordWrap(true);
    const QString shown = base::withLaoBreaks(text);
    if (lineHeightPercent > 0) {
        label->setTextFormat(Qt::RichText);
        // Escaping comes first, or the <br> tags would be escaped too.
        QString html = shown.toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // The text is filled in last, so a "%1" inside it stays as typed.
        label->setText(QStringLiteral("<div style=\"line-height:%1%;\">%2</div>")
                               .arg(lineHeightPercent)
                               .arg(html));
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(shown);
    }
}

QString plainText(const QLabel *label)
{
    const QVariant v = label->property("plainText");
    return v.isValid() ? v.toString() : label->text();
}

QString buttonText(const QString &data)
{
    QString text = data;
    // "A&B" becomes "A&&B", which a button shows as "A&B".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

} // namespace ui
