/*
 * Converts a variant to and from its stored map and builds its label. Both prices pass through
 * storedProductPrice on reading, so they are rounded like the product's own.
 */
#include "core/catalogue/product_variant.h"

#include "core/catalogue/product.h"
#include "core/common/field_reader.h"
#include "local_core/local_product.h"

#include <QStringList>

namespace core {

QString ProductVariant::label() const
{
    return local_core::variantLabelOf(size, color);
}

ProductVariant ProductVariant::fromJson(const base::Json &map, const QString &currency)
{
    const FieldReader r(map);
    return ProductVariant(r.anyText("size"), r.anyText("color"), r.real("stock"),
            r.anyText("barcode"), storedProductPrice(r.real("price"), currency),
            storedProductPrice(r.real("wholesale"), currency));
}

base::Json ProductVariant::toJson() const
{
    base::Json out = base::Json::object();
    out["size"] = base::toStd(size);
    out["color"] = base::toStd(color);
    out["stock"] = base::jQuantity(stock);
    out["barcode"] = base::toStd(barcode);
    out["price"] = base::jReal(price.toDouble());
    // A zero wholesale price is left out of the map; fromJson reads the absent key as zero again,
    // so the round trip keeps its meaning.
    if (wholesale.isPositive())
        out["wholesale"] = base::jReal(wholesale.toDouble());
    return out;
}

} // namespace core
