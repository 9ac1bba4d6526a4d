#pragma once

#include <QFont>
#include <QString>

namespace base {

// Installs the bundled Noto Sans Lao and Noto Sans (regular and bold) as application fonts
// and makes "Noto Sans" fall back to "Noto Sans Lao", so Lao text looks the same on every
// machine whatever fonts it has. Both fall back to the system's colour emoji font
// ("Noto Color Emoji", installed with the other build dependencies), so the emoji of titles
// and messages draw instead of empty boxes. Needs a QGuiApplication. Safe to call more than
// once. Returns false when the bundled fonts could not be loaded; a missing emoji font is
// only logged.
bool installAppFonts();

// The families installed above ("Noto Sans Lao", "Noto Sans") and the emoji family.
QString laoFamily();
QString latinFamily();
QString emojiFamily();

// A font for text mixing Lao, Latin and emoji: Noto Sans Lao first, Noto Sans for Latin,
// the emoji family for pictographs.
QFont appFont(qreal pointSize = 11, bool bold = false);

} // namespace base
