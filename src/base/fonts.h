#pragma once

#include <QFont>
#include <QString>

namespace base {

// Installs the bundled Noto Sans Lao and Noto Sans (regular and bold) as application fonts
// and makes "Noto Sans" fall back to "Noto Sans Lao", so Lao text looks the same on every
// machine whatever fonts it has. Needs a QGuiApplication. Safe to call more than once.
// Returns false when the fonts could not be loaded.
bool installAppFonts();

// The families installed above ("Noto Sans Lao", "Noto Sans").
QString laoFamily();
QString latinFamily();

// A font for text mixing Lao and Latin: Noto Sans Lao first, Noto Sans for Latin.
QFont appFont(qreal pointSize = 11, bool bold = false);

} // namespace base
