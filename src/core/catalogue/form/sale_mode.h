#pragma once

// The six ways a product is sold, which decide what the product dialogs show and save: one
// price, two or three sizes sharing one stock, pack units, variants with stock of their own, or
// a device. The mode is not stored; it is read back from a product's data and proposed from
// its category. Stateless; any thread.

#include "core/catalogue/category_def.h"

#include <QList>
#include <QString>

namespace core {

namespace SaleMode {
inline const QString single = QStringLiteral("single");
inline const QString ml = QStringLiteral("ml");
inline const QString sml = QStringLiteral("sml");
inline const QString units = QStringLiteral("units");
inline const QString variants = QStringLiteral("variants");
inline const QString it = QStringLiteral("it");
} // namespace SaleMode

// One chip of the mode selector: its code, its label and the hint shown while it is chosen.
struct SaleModeOption
{
    QString code;
    QString label;
    QString hint; // empty: no hint line
};

// The six modes in the order the selector shows them.
const QList<SaleModeOption> &saleModeOptions();

// The hint of a mode; empty for "it" and for any unknown code.
QString saleModeHint(const QString &mode);

// The mode a product of `category` starts in: its stored value checked against the device,
// clothing and drink categories (exactly, case included), then its icon, else "single".
QString modeForCategory(const CategoryDef &category);

} // namespace core
