#pragma once

// A label for text that may be Lao: word-wrapped between Lao words (through the shared line
// breaker), its tone a role of the theme. The text as given stays readable with plainText().

#include <QLabel>

namespace ui::kit {

enum class Tone {
    Body,            // ordinary text
    Strong,          // emphasised text
    Muted,           // secondary text
    Caption,         // small secondary text: hints, notes
    Title,           // a page or dialog title
    Display,         // the one large title of a page
    Accent,          // brand-coloured text
    Error,           // an error line
    Success,         // a success mark or line
    OnBrand,         // text on a brand-coloured bar
    OnBrandTitle,    // the title on a brand-coloured bar
    OnBrandSubtitle, // the second line on a brand-coloured bar
};

QString toneRole(Tone tone);
// Gives any label the look of `tone`.
void setTone(QLabel *label, Tone tone);

class LaoLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LaoLabel(const QString &text, Tone tone = Tone::Body, QWidget *parent = nullptr);
    explicit LaoLabel(Tone tone = Tone::Body, QWidget *parent = nullptr);

    void setWrappedText(const QString &text);
    QString plainText() const;
};

} // namespace ui::kit
