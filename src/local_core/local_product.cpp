/*
 * Builds the text keys that name a variant and its stock changes, and recognises two marked kinds
 * of ref again. Labels from variantLabelOf can go into the other keys, so a changed separator or
 * marker would no longer match keys already stored.
 */
#include "local_core/local_product.h"

#include <QStringList>

namespace local_core {

QString variantLabelOf(const QString &size, const QString &color)
{
    QStringList parts;
    // The blank test trims, but the part is added as it came: "L" and "Red" give "L · Red", "L"
    // and a blank give "L".
    for (const QString &v : {size, color})
        if (!v.trimmed().isEmpty())
            parts << v;
    return parts.join(QStringLiteral(" · "));
}

QString variantStockKey(const QString &productId, const QString &variantLabel)
{
    return productId + QChar(0x1f) + variantLabel;
}

QString variantOpeningRef(const QString &shopId, const QString &productId, const QString &label)
{
    return shopId + QLatin1Char('/') + productId + QLatin1Char('|') + label
            + QStringLiteral("#opening");
}

bool isVariantOpeningRef(const QString &refId)
{
    return refId.endsWith(QStringLiteral("#opening"));
}

QString variantOpeningsMetaKey(const QString &shopId)
{
    return QStringLiteral("variant_openings_") + shopId;
}

QString onceStockRef(const QString &shopId, const QString &productId, const QString &variantLabel,
        const QString &once)
{
    // Shop s1, product p1, label L and once k give "s1/p1|L#once/k"; with no label the bar goes
    // too, giving "s1/p1#once/k".
    return shopId + QLatin1Char('/') + productId
            + (variantLabel.isEmpty() ? QString() : QLatin1Char('|') + variantLabel)
            + QStringLiteral("#once/") + once;
}

bool isOnceStockRef(const QString &refId)
{
    // A search within the text, not at its end as for openings, because the once name follows the
    // marker.
    return refId.contains(QStringLiteral("#once/"));
}

QString onceStockMetaPrefix(const QString &shopId)
{
    return QStringLiteral("once_stock/") + shopId + QLatin1Char('/');
}

} // namespace local_core
