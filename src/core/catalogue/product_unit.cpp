/*
 * Converts a pack unit to and from its stored map; both directions use the same four keys, which
 * must stay in step.
 */
#include "core/catalogue/product_unit.h"

#include "core/catalogue/product.h"
#include "core/common/field_reader.h"

namespace core {

ProductUnit ProductUnit::fromJson(const base::Json &map, const QString &currency)
{
    const FieldReader r(map);
    // A missing quantity falls back to 1, so the pack then counts as a single stock unit.
    return ProductUnit(r.anyText("name"), storedProductPrice(r.real("price"), currency),
            r.truncated("qty", 1), r.anyText("barcode"));
}

base::Json ProductUnit::toJson() const
{
    base::Json out = base::Json::object();
    out["name"] = base::toStd(name);
    out["price"] = base::jReal(price.toDouble());
    out["qty"] = qty;
    out["barcode"] = base::toStd(barcode);
    return out;
}

} // namespace core
