/*
 * Holds what the category dialog edits and turns it into a CategoryDef at the end. The constructor
 * fills the fields from an existing category or leaves the defaults, the dialog then changes them
 * in any order, and result() builds the record without altering the state. The size texts stay as
 * typed until result() cleans them.
 */
#include "core/catalogue/categories/category_edit_state.h"

#include "core/catalogue/categories/category_kind.h"

#include <nlohmann/json.hpp>

namespace core {

namespace {

// sizeCodes() builds its array on the first call, so this reference can be bound during static
// initialisation whatever order the source files start in.
const std::array<QString, 3> &codes = sizeCodes();

int indexOf(const QString &code) { return sizeCodeIndex(code); }

} // namespace

const QStringList &categoryIconKeys()
{
    // Each piece but the last ends in a space: without it two keys would fuse across the break,
    // and a space after "star" would add an empty key.
    static const QStringList keys = QStringLiteral(
            "box food dining noodle rice meat seafood egg pizza burger bread snack cake icecream "
            "fruit veg drink coffee tea juice beer wine liquor water ice topping pill health "
            "cosmetic beauty hair spa soap clean laundry shirt shoe bag watch jewel glasses phone "
            "computer tv game headphone camera battery cable bulb sim car bike fuel tire tool "
            "grocery furniture bed kitchen paint wood garden agri flower pet baby toy sport gym "
            "music party gift ticket money delivery pen print paper book fire smoke star")
                                            .split(u' ');
    return keys;
}

const QList<CategoryKindOption> &categoryKindOptions()
{
    static const QList<CategoryKindOption> options = {
        {CatKind::drink, QStringLiteral("ຖາມຂະໜາດ · ນ້ຳກ້ອນ · ທັອບປິ້ງເຄື່ອງດື່ມ")},
        {CatKind::food, QStringLiteral("ບໍ່ຖາມນ້ຳກ້ອນ · ມີທັອບປິ້ງອາຫານ ຈຶ່ງໃຫ້ເລືອກ")},
        {CatKind::spicy, QStringLiteral("ຖາມຄວາມເຜັດ")},
        {CatKind::retail, QStringLiteral("ແຕະແລ້ວເຂົ້າກະຕ່າເລີຍ")},
    };
    return options;
}

QString categoryKindExplanation(const QString &kind)
{
    for (const CategoryKindOption &o : categoryKindOptions()) {
        if (o.kind == kind)
            return o.explanation;
    }
    return {};
}

CategoryEditState::CategoryEditState(std::optional<CategoryDef> existing)
    : _existing(std::move(existing))
{
    if (_existing) {
        name = _existing->label();
        icon = _existing->icon();
        chosenKind = _existing->kind();
        for (int i = 0; i < 3; ++i)
            _sizes[i] = _existing->sizeNames().value(codes[i]);
    }
    // A new category has an empty map, which matches "sml"; names that match no preset give an
    // empty id, the same as chooseCustom.
    _presetId = presetIdOf(_existing ? _existing->sizeNames() : TextMap());
}

QString CategoryEditState::shownKind() const
{
    if (!chosenKind.isEmpty())
        return chosenKind;
    const QString label = name.trimmed();
    // An existing category is judged by its unchanged key as well as its name: one stored as
    // "Drink" and renamed "ABC" still shows as a drink. A new one has no key yet, so its name
    // stands in.
    return inferCategoryKind(label, _existing ? _existing->value() : label, QString(), icon);
}

void CategoryEditState::applyPreset(const QString &id)
{
    for (const SizeNamePreset &p : sizeNamePresets()) {
        if (p.id != id)
            continue;
        // An unknown id never gets here and leaves the state as it was. "special" names only M and
        // L, so applying it empties the S text.
        _presetId = id;
        for (int i = 0; i < 3; ++i)
            _sizes[i] = p.names.value(codes[i]);
        return;
    }
}

QString CategoryEditState::sizeText(const QString &code) const
{
    const int i = indexOf(code);
    return i < 0 ? QString() : _sizes[i];
}

void CategoryEditState::setSizeText(const QString &code, const QString &text)
{
    const int i = indexOf(code);
    if (i >= 0)
        _sizes[i] = text;
}

std::optional<CategoryDef> CategoryEditState::result() const
{
    const QString label = name.trimmed();
    if (label.isEmpty())
        return std::nullopt;
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    // All three texts go in, blank ones too; parseSizeNames drops those, so " big " is saved as
    // "big" and an empty S leaves no entry.
    for (int i = 0; i < 3; ++i)
        map[codes[i].toStdString()] = _sizes[i].toStdString();
    return CategoryDef(_existing ? _existing->value() : label, label, icon, chosenKind,
            parseSizeNames(map));
}

} // namespace core
