/*
 * Works out which size names apply to a product and holds the choice made while they are edited.
 * The free functions build the summary and chip texts from the category's and the product's names.
 * SizeNamesChoice keeps a choice id and three texts side by side: pick() may overwrite the texts,
 * setText() changes one without touching the choice, and result() reads both.
 */
#include "core/catalogue/form/size_names_choice.h"

#include "core/catalogue/categories/category_kind.h"

#include <nlohmann/json.hpp>

namespace core {

namespace {

// The order S, M, L is relied on throughout: a code's index here is also its index in _texts.
const std::array<QString, 3> &codes = sizeCodes();

int indexOf(const QString &code) { return sizeCodeIndex(code); }

} // namespace

TextMap categorySizeNames(const QList<CategoryDef> &categories, const QString &key)
{
    for (const CategoryDef &c : categories) {
        if (c.value() == key)
            return c.sizeNames();
    }
    return {};
}

QStringList sizeCodesOf(const QString &saleMode)
{
    if (saleMode == u"sml")
        return {codes[0], codes[1], codes[2]};
    // Every mode but "sml" ends here, "single" included.
    return {codes[1], codes[2]};
}

QString sizeNamesSummary(
        const TextMap &categoryNames, const QString &saleMode, const TextMap &productNames)
{
    // Only "ml" uses the two-size rule, under which M takes the name of S; any other mode reads
    // the names as three sizes.
    const SizeMode mode = saleMode == u"ml" ? SizeMode::TwoSizes : SizeMode::ThreeSizes;
    QStringList names;
    for (const QString &code : sizeCodesOf(saleMode))
        names << sizeName(code, categoryNames, productNames, mode);
    return QStringLiteral("ຊື່ຂະໜາດ: ") + names.join(QStringLiteral(" / "))
            + (productNames.isEmpty() ? QStringLiteral("  (ຕາມໝວດ)")
                                      : QStringLiteral("  (ສະເພາະສິນຄ້ານີ້)"));
}

QString inheritChipLabel(const TextMap &categoryNames)
{
    QStringList names;
    for (const QString &code : codes)
        names << sizeName(code, categoryNames);
    return QStringLiteral("ຕາມໝວດ (") + names.join(QStringLiteral(" / ")) + u')';
}

SizeNamesChoice::SizeNamesChoice(const TextMap &productNames)
{
    for (int i = 0; i < 3; ++i)
        _texts[i] = productNames.value(codes[i]);
    _choice = productNames.isEmpty() ? inherit : presetIdOf(productNames);
}

QString SizeNamesChoice::text(const QString &code) const
{
    const int i = indexOf(code);
    // An unknown code has a negative index, which must not reach the array.
    return i < 0 ? QString() : _texts[i];
}

void SizeNamesChoice::setText(const QString &code, const QString &text)
{
    const int i = indexOf(code);
    if (i >= 0)
        _texts[i] = text;
}

void SizeNamesChoice::pick(const QString &choice)
{
    _choice = choice;
    // The texts stay as they are, so moving to "inherit" and back to typed names loses nothing.
    if (choice == inherit || choice.isEmpty())
        return;
    for (const SizeNamePreset &p : sizeNamePresets()) {
        if (p.id != choice)
            continue;
        // The "sml" preset writes the letters themselves into the texts instead of reading its
        // names map.
        for (int i = 0; i < 3; ++i)
            _texts[i] = p.id == u"sml" ? codes[i] : p.names.value(codes[i]);
        return;
    }
}

TextMap SizeNamesChoice::result() const
{
    // An empty map is what marks a product as following its category; the texts still held are
    // ignored.
    if (_choice == inherit)
        return {};
    // parseSizeNames takes JSON, so the raw texts are packed into an object first; the trimming,
    // dropping and cutting are left to it.
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (int i = 0; i < 3; ++i)
        map[codes[i].toStdString()] = _texts[i].toStdString();
    return parseSizeNames(map);
}

} // namespace core
