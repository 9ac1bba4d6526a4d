/*
 * Decides what kind of goods a category holds and what its sizes are called. inferCategoryKind
 * goes from the strongest evidence to the weakest: explicit kind, known stored value, icon, then
 * words in the text; the first hit wins, so the order of the tests is part of the result. Size
 * names pass through parseSizeNames on their way in and are looked up by sizeName, which asks the
 * product's map before the category's. The presets, codes and labels are fixed tables, built once
 * and shared.
 */
#include "core/catalogue/categories/category_kind.h"

#include "core/common/field_reader.h"

#include <initializer_list>

namespace core {

namespace {

bool isOneOf(const QString &s, std::initializer_list<const char16_t *> options)
{
    for (const char16_t *o : options)
        if (s == QStringView(o))
            return true;
    return false;
}

bool containsAny(const QString &haystack, std::initializer_list<const char16_t *> words)
{
    // Only the word is lowered here, so the caller must pass a haystack already in lower case. A
    // match may sit inside a longer word: "drinks" holds "drink".
    for (const char16_t *w : words)
        if (haystack.contains(QString::fromUtf16(w).toLower()))
            return true;
    return false;
}

// One lookup in a size-name map.
QString lookupName(const QString &code, const TextMap &names, SizeMode mode)
{
    // With S named "small" and M named "medium", M reads "small" here. An S that is blank or just
    // "S" says nothing useful, so M then keeps its own name.
    if (mode == SizeMode::TwoSizes && code == u"M") {
        const QString small = names.value(QStringLiteral("S")).trimmed();
        if (!small.isEmpty() && small != u"S")
            return small;
    }
    return names.value(code).trimmed();
}

} // namespace

QString CatKind::label(const QString &kind)
{
    if (kind == drink)
        return QStringLiteral("🥤 ເຄື່ອງດື່ມ");
    if (kind == food)
        return QStringLiteral("🍜 ອາຫານ");
    if (kind == spicy)
        return QStringLiteral("🌶️ ຍຳ / ຕຳ");
    if (kind == retail)
        return QStringLiteral("🛍️ ສິນຄ້າທົ່ວໄປ");
    if (kind == topping)
        return QStringLiteral("⭐ ທັອບປິ້ງ");
    return kind;
}

const QList<SizeNamePreset> &sizeNamePresets()
{
    // "sml" has no names on purpose: sizeName then falls back to the bare codes, and presetIdOf
    // finds it for an empty map.
    static const QList<SizeNamePreset> presets = {
            {QStringLiteral("sml"), QStringLiteral("S · M · L"), {}},
            {QStringLiteral("size"), QStringLiteral("ນ້ອຍ · ກາງ · ໃຫຍ່"),
                    {{QStringLiteral("S"), QStringLiteral("ນ້ອຍ")},
                            {QStringLiteral("M"), QStringLiteral("ກາງ")},
                            {QStringLiteral("L"), QStringLiteral("ໃຫຍ່")}}},
            {QStringLiteral("plate"), QStringLiteral("ຈານ"),
                    {{QStringLiteral("S"), QStringLiteral("ຈານນ້ອຍ")},
                            {QStringLiteral("M"), QStringLiteral("ຈານກາງ")},
                            {QStringLiteral("L"), QStringLiteral("ຈານໃຫຍ່")}}},
            {QStringLiteral("bowl"), QStringLiteral("ຖ້ວຍ"),
                    {{QStringLiteral("S"), QStringLiteral("ຖ້ວຍນ້ອຍ")},
                            {QStringLiteral("M"), QStringLiteral("ຖ້ວຍກາງ")},
                            {QStringLiteral("L"), QStringLiteral("ຖ້ວຍໃຫຍ່")}}},
            {QStringLiteral("cup"), QStringLiteral("ຈອກ"),
                    {{QStringLiteral("S"), QStringLiteral("ຈອກນ້ອຍ")},
                            {QStringLiteral("M"), QStringLiteral("ຈອກກາງ")},
                            {QStringLiteral("L"), QStringLiteral("ຈອກໃຫຍ່")}}},
            {QStringLiteral("special"), QStringLiteral("ທຳມະດາ · ພິເສດ"),
                    {{QStringLiteral("M"), QStringLiteral("ທຳມະດາ")},
                            {QStringLiteral("L"), QStringLiteral("ພິເສດ")}}},
    };
    return presets;
}

QString inferCategoryKind(const QString &label, const QString &value, const QString &explicitKind,
        const QString &icon)
{
    // An explicit "topping" is not taken: the category screen never offers it, so such a
    // kind can only come from damaged data.
    if (isOneOf(explicitKind, {u"drink", u"food", u"spicy", u"retail"}))
        return explicitKind;
    // Stored values are compared exactly, including case: "drink" is not taken here but is still
    // found by the word search below when no icon decides first. They come before the icon because
    // the default "YumTum" category has the icon "dining", which alone would make it food and not
    // spicy.
    if (value == u"Topping")
        return CatKind::topping;
    if (value == u"YumTum")
        return CatKind::spicy;
    if (isOneOf(value, {u"Drink", u"Coffee", u"milktea"}))
        return CatKind::drink;
    if (isOneOf(value, {u"Food", u"Dessert", u"Snack", u"cake", u"bakery"}))
        return CatKind::food;
    if (icon == u"topping")
        return CatKind::topping;
    if (isOneOf(icon, {u"drink", u"coffee", u"tea", u"juice", u"beer", u"wine", u"liquor", u"ice"}))
        return CatKind::drink;
    if (isOneOf(icon,
                {u"food", u"dining", u"noodle", u"rice", u"meat", u"seafood", u"egg", u"pizza",
                        u"burger", u"bread", u"snack", u"cake", u"icecream"}))
        return CatKind::food;
    // Any other icon counts as a deliberate choice of goods, so "shirt" gives retail without a
    // look at the text. "box" is what the editor starts with, so like an empty icon it tells
    // nothing and the words decide.
    if (!icon.isEmpty() && icon != u"box")
        return CatKind::retail;

    // The space keeps the end of the label and the start of the value from forming a word
    // together, and lower case is what containsAny expects.
    const QString text = (label + u' ' + value).toLower();
    // Spicy words are tested first: a name such as "ຕຳ" with a drink word in it is a spicy dish.
    if (containsAny(text, {u"ຍຳ", u"ຕຳ"}))
        return CatKind::spicy;
    // Drink words are tested before food words, so "Coffee cake" becomes a drink unless its value
    // or icon settled the matter above.
    if (containsAny(text,
                {u"ເຄື່ອງດື່ມ", u"ກາເຟ", u"ກາແຟ", u"ຊານົມ", u"ຊາຂຽວ", u"ຊາໄທ", u"ຊາດຳ", u"ນົມສົດ", u"ນ້ຳປັ່ນ",
                        u"ນ້ຳໝາກໄມ້", u"ນ້ຳອັດລົມ", u"ໂຊດາ", u"ສະມູດ", u"ເບຍ", u"ເຫຼົ້າ", u"ໂກໂກ້", u"drink",
                        u"coffee", u"juice", u"smoothie", u"soda", u"beer", u"cocoa"}))
        return CatKind::drink;
    if (containsAny(text,
                {u"ອາຫານ", u"ເຝີ", u"ເຂົ້າ", u"ໝີ່", u"ກ໋ວຍ", u"ຕົ້ມ", u"ຂົ້ວ", u"ທອດ", u"ປີ້ງ", u"ແກງ", u"ຈືນ",
                        u"ຈີ່", u"ສະລັດ", u"ສຸກີ້", u"ໝູກະທະ", u"ຂອງຫວານ", u"ຂະໜົມ", u"ເຄ້ກ", u"ເບເກີ",
                        u"ລາບ", u"ຊີ້ນ", u"ປາ", u"food", u"noodle", u"rice", u"dessert", u"snack",
                        u"cake", u"bakery"}))
        return CatKind::food;
    // Nothing matched, which includes empty text: retail is the default.
    return CatKind::retail;
}

TextMap parseSizeNames(const base::Json &value)
{
    TextMap out;
    if (!value.is_object())
        return out;
    // Walking the known codes, not the map, ignores foreign keys and always inserts in the order
    // S, M, L, the order the presets are written in.
    for (const char *code : {"S", "M", "L"}) {
        const auto it = value.find(code);
        if (it == value.end() || it->is_null())
            continue;
        // Trimming comes first so that leading blanks do not use up the 12 places. The count is in
        // UTF-16 units, so a Lao vowel sign or tone mark written above or below a letter takes a
        // place of its own.
        const QString name = FieldReader::textOf(*it).trimmed().left(12);
        if (!name.isEmpty())
            out.insert(QString::fromLatin1(code), name);
    }
    return out;
}

QString sizeDisplayText(const QString &size, const QString &label)
{
    const QString trimmed = label.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    if (!size.isEmpty() && size != u"Normal")
        return size;
    return {};
}

QString sizeName(const QString &code, const TextMap &categoryNames, const TextMap &productNames,
        SizeMode mode)
{
    if (code.isEmpty() || code == u"Normal")
        return {};
    // The product's map is searched fully, with its two-size rule, before the category's. A
    // product that names only M therefore keeps that name in two-size mode, even if the category
    // names S.
    QString name = lookupName(code, productNames, mode);
    if (name.isEmpty())
        name = lookupName(code, categoryNames, mode);
    return name.isEmpty() ? code : name;
}

QString presetIdOf(const TextMap &sizeNames)
{
    // The whole map has to match: a preset with one name changed or missing is no longer that
    // preset, and the result is empty.
    for (const SizeNamePreset &p : sizeNamePresets())
        if (p.names == sizeNames)
            return p.id;
    return {};
}

const std::array<QString, 3> &sizeCodes()
{
    static const std::array<QString, 3> codes = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
    return codes;
}

int sizeCodeIndex(const QString &code)
{
    // The comparison is exact, so "s" gives -1 just as "Normal" does.
    for (int i = 0; i < 3; ++i) {
        if (sizeCodes()[i] == code)
            return i;
    }
    return -1;
}

} // namespace core
