#pragma once

// What kind of goods a product category holds, and the names of the sizes S, M and L. The
// kind decides the sale flow: a drink asks for size and ice, a spicy dish for its heat, a
// retail item goes straight into the cart. Shops rename sizes per category or per product
// ("ຈອກນ້ອຍ" for a small cup). Stateless; any thread.

#include "base/json.h"
#include "core/common/ordered_map.h"

#include <QList>
#include <QString>

#include <array>

namespace core {

// The kind texts as stored, and their labels on the category screens.
class CatKind
{
public:
    static inline const QString drink = QStringLiteral("drink");
    static inline const QString food = QStringLiteral("food");
    static inline const QString spicy = QStringLiteral("spicy");
    static inline const QString retail = QStringLiteral("retail");
    static inline const QString topping = QStringLiteral("topping");

    // The label of a kind; any other text comes back unchanged.
    static QString label(const QString &kind);
};

// One ready-made set of size names, offered as a chip in the category editor.
struct SizeNamePreset
{
    QString id;
    QString label;
    TextMap names;
};

// The three size codes in order: "S", "M", "L"; and the index of a code among them, -1 for any
// other text.
const std::array<QString, 3> &sizeCodes();
int sizeCodeIndex(const QString &code);

// The six presets, in the order the editor shows them.
const QList<SizeNamePreset> &sizeNamePresets();

// The kind of a category from its label, stored value, explicit kind and icon key. Screens
// that know only a product's category pass the category text as both label and value.
QString inferCategoryKind(const QString &label, const QString &value,
        const QString &explicitKind = {}, const QString &icon = {});

// A size-name map from stored data: "S", "M", "L" only, each trimmed, cut to 12 characters
// and kept when not empty. Anything but a JSON object gives an empty map.
TextMap parseSizeNames(const base::Json &value);

// What a cart line shows for its size: the trimmed label, else the size unless it is empty
// or "Normal", else nothing.
QString sizeDisplayText(const QString &size, const QString &label);

// The display name of a size code. The product's own names win over the category's; a code
// without a name shows as itself. In two-size mode (a product sold in M and L only) M takes
// the shop's name for the small size, so the two read as small and large.
enum class SizeMode { ThreeSizes, TwoSizes };
QString sizeName(const QString &code, const TextMap &categoryNames,
        const TextMap &productNames = {}, SizeMode mode = SizeMode::ThreeSizes);

// The id of the preset whose names equal `sizeNames`, else empty. An empty map is "sml".
QString presetIdOf(const TextMap &sizeNames);

} // namespace core
