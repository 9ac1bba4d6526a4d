#pragma once

#include <QString>

namespace base {

// Lao is written without spaces between words, and Qt breaks lines only at spaces. This
// inserts U+200B (zero-width space) at every line-break opportunity that ICU's Lao line
// breaker finds, so QTextLayout and QPainter wrap Lao between words.
QString withLaoBreaks(const QString &text);

// True when `text` holds at least one character of the Lao block (U+0E80..U+0EFF).
bool hasLao(const QString &text);

} // namespace base
