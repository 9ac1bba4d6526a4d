/*
 * Reads the stored axis names and answers questions about a list of variants by their axis values.
 * The functions keep no state and scan the list in order, so where two variants share the same
 * pair, the earlier one wins. Comparison trims both sides but keeps case, so "m" does not find
 * "M". Variants are returned as copies, and changing one leaves the list as it was.
 */
#include "core/catalogue/variants/variant_axes.h"

#include "core/common/field_reader.h"

namespace core {

TextMap parseVariantAxes(const base::Json &value)
{
    TextMap out;
    if (!value.is_object())
        return out;
    for (const char *key : {"a", "b"}) {
        const auto it = value.find(key);
        if (it == value.end() || it->is_null())
            continue;
        // Trimming comes before the cut, so leading blanks do not use up the 20 characters.
        const QString name = FieldReader::textOf(*it).trimmed().left(20);
        if (!name.isEmpty())
            out.insert(QString::fromLatin1(key), name);
    }
    return out;
}

// A single variant offers no choice, and one blank value on either axis is enough to make the
// whole list not two-axis.
bool isTwoAxis(const QList<ProductVariant> &variants)
{
    if (variants.size() < 2)
        return false;
    for (const ProductVariant &v : variants)
        if (v.size.trimmed().isEmpty() || v.color.trimmed().isEmpty())
            return false;
    return true;
}

QStringList axisAValues(const QList<ProductVariant> &variants)
{
    QStringList out;
    for (const ProductVariant &v : variants) {
        const QString a = v.size.trimmed();
        if (!out.contains(a))
            out << a;
    }
    return out;
}

QStringList axisBValues(const QList<ProductVariant> &variants, const std::optional<QString> &a)
{
    // No value means no filter, whereas an empty text is a filter of its own: it keeps the
    // variants whose first value is blank.
    const std::optional<QString> wanted = a ? std::optional(a->trimmed()) : std::nullopt;
    QStringList out;
    for (const ProductVariant &v : variants) {
        if (wanted && v.size.trimmed() != *wanted)
            continue;
        const QString b = v.color.trimmed();
        if (!out.contains(b))
            out << b;
    }
    return out;
}

std::optional<ProductVariant> variantOf(
        const QList<ProductVariant> &variants, const QString &a, const QString &b)
{
    const QString ta = a.trimmed(), tb = b.trimmed();
    for (const ProductVariant &v : variants)
        if (v.size.trimmed() == ta && v.color.trimmed() == tb)
            return v;
    return std::nullopt;
}

std::optional<ProductVariant> pickForA(const QList<ProductVariant> &variants, const QString &a,
        const std::optional<QString> &currentB)
{
    // Keeps the second value across a change of the first: going from M/red to L picks L/red if it
    // has stock, otherwise the first L that has. Any stock above 0 counts, even 0.5.
    if (currentB) {
        const auto current = variantOf(variants, a, *currentB);
        if (current && current->stock > 0)
            return current;
    }
    const QString ta = a.trimmed();
    for (const ProductVariant &v : variants)
        if (v.size.trimmed() == ta && v.stock > 0)
            return v;
    return std::nullopt;
}

// Uses the same test as the fallback in pickForA, so true here means a pick for this value
// succeeds.
bool axisAInStock(const QList<ProductVariant> &variants, const QString &a)
{
    const QString ta = a.trimmed();
    for (const ProductVariant &v : variants)
        if (v.size.trimmed() == ta && v.stock > 0)
            return true;
    return false;
}

} // namespace core
