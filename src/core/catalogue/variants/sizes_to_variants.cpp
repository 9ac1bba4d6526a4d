/*
 * Makes form variants out of a product's size prices, going through the size codes of the sale
 * mode in order. A size without a price is dropped, except M, and the size's name becomes the
 * value on the first axis while the second stays empty.
 */
#include "core/catalogue/variants/sizes_to_variants.h"

#include "core/catalogue/categories/category_kind.h"
#include "core/catalogue/form/size_names_choice.h"
#include "core/money/unit_cost.h"

namespace core {

namespace {

QString defaultName(const QString &code, bool threeSizes)
{
    if (code == u"S")
        return QStringLiteral("ນ້ອຍ");
    // M is the smaller of the two sizes when there is no S, so it is then called small instead of
    // medium.
    if (code == u"M")
        return threeSizes ? QStringLiteral("ກາງ") : QStringLiteral("ນ້ອຍ");
    return QStringLiteral("ໃຫຍ່");
}

} // namespace

QList<FormVariant> variantsFromSizes(const TextMap &categoryNames, const QString &saleMode,
        const AmountMap &prices, const TextMap &productNames)
{
    const bool threeSizes = saleMode == u"sml";
    const SizeMode mode = saleMode == u"ml" ? SizeMode::TwoSizes : SizeMode::ThreeSizes;
    QList<FormVariant> out;
    for (const QString &code : sizeCodesOf(saleMode)) {
        // In the price currency, which may be baht with satang: converted where the form saves.
        const UnitCost price(prices.value(code, 0.0));
        // A product with no prices still yields one variant, M at price 0, as long as the mode's
        // codes include M.
        if (!price.isPositive() && code != u"M")
            continue;
        QString name = sizeName(code, categoryNames, productNames, mode);
        // Getting the bare code back means the size has no name of its own, so a default word
        // takes its place.
        if (name == code)
            name = defaultName(code, threeSizes);
        out.append(FormVariant(name, QString(), 0, QString(), price, UnitCost()));
    }
    return out;
}

} // namespace core
