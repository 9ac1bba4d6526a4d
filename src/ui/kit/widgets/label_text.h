#pragma once

// Text for wrapping labels. Qt breaks Lao lines only at spaces, so the text shown carries
// zero-width break opportunities; the text as given stays in the label's "plainText" property
// for whoever reads it back (tests, accessibility).

#include <QString>

class QLabel;

namespace ui {

// Plain, word-wrapped text; with `lineHeightPercent` > 0 the lines are spaced that far apart.
void setWrappedText(QLabel *label, const QString &text, int lineHeightPercent = 0);

// What setWrappedText was given (the label's own text for any other label).
QString plainText(const QLabel *label);

// Shop data (a category, a person's or a table's name) as the label of a button or a tab:
// there "&" marks a keyboard mnemonic and would vanish, underlining the next letter, so it is
// doubled to show as itself.
QString buttonText(const QString &data);

} // namespace ui
