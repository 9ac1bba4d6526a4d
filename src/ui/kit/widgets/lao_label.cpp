/*
 * Joins two shared helpers in one label: the tone becomes a theme role, and the text goes through
 * the Lao line breaker. Both constructors end in the same one, so a label made without text still
 * has its role and word wrap.
 */
#include "ui/kit/widgets/lao_label.h"

#include "ui/kit/theme/style_role.h"
#include "ui/kit/widgets/label_text.h"

namespace ui::kit {

// Role names mostly follow the tone, but Title maps to "dialogTitle"; the style sheet must use
// these exact strings.
QString toneRole(Tone tone)
{
    switch (tone) {
    case Tone::Body:
        return QStringLiteral("body");
    case Tone::Strong:
        return QStringLiteral("strong");
    case Tone::Muted:
        return QStringLiteral("muted");
    case Tone::Caption:
        return QStringLiteral("caption");
    case Tone::Title:
        return QStringLiteral("dialogTitle");
    case Tone::Display:
        return QStringLiteral("display");
    case Tone::Accent:
        return QStringLiteral("accent");
    case Tone::Error:
        return QStringLiteral("error");
    case Tone::Success:
        return QStringLiteral("success");
    case Tone::OnBrand:
        return QStringLiteral("onBrand");
    case Tone::OnBrandTitle:
        return QStringLiteral("onBrandTitle");
    case Tone::OnBrandSubtitle:
        return QStringLiteral("onBrandSubtitle");
    }
    return {};
}

// Goes through setRole, so a label already on screen is restyled.
void setTone(QLabel *label, Tone tone)
{
    setRole(label, toneRole(tone));
}

LaoLabel::LaoLabel(const QString &text, Tone tone, QWidget *parent)
    : QLabel(parent)
{
    setProperty("uiRole", toneRole(tone));
    setWrappedText(text);
}

LaoLabel::LaoLabel(Tone tone, QWidget *parent)
    : LaoLabel(QString(), tone, parent)
{}

void LaoLabel::setWrappedText(const QString &text)
{
    // The ui:: prefix is needed: without it the name would find this method instead of the shared
    // function.
    ui::setWrappedText(this, text);
}

QString LaoLabel::plainText() const
{
    return ui::plainText(this);
}

} // namespace ui::kit

#include "moc_lao_label.cpp"
