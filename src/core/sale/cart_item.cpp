#include "core/sale/cart_item.h"

#include "core/catalogue/category_kind.h"
#include "core/common/field_reader.h"

namespace core {

void CartItem::setQuantity(qint64 newQuantity)
{
    const double unit = unitPrice();
    quantity = newQuantity;
    totalPrice = unit * double(newQuantity);
}

QString CartItem::sizeText() const
{
    return sizeDisplayText(size, sizeLabel);
}

CartItem CartItem::fromJson(const base::Json &map)
{
    const FieldReader r(map);
    const base::Json *product = r.find("product");
    if (!product || !product->is_object())
        FieldReader::fail("product", "map", product);
    const base::Json *toppings = r.find("toppings");
    if (!toppings || !toppings->is_array())
        FieldReader::fail("toppings", "list", toppings);
    QList<Product> tops;
    for (const base::Json &t : *toppings) {
        if (!t.is_object())
            FieldReader::fail("toppings", "list of maps", &t);
        tops << Product::fromJson(t);
    }
    if (!r.has("quantity"))
        FieldReader::fail("quantity", "integer", nullptr);

    CartItem item(Product::fromJson(*product), r.requiredText("size"), r.requiredText("ice"),
            std::move(tops), r.integer("quantity"), r.requiredReal("totalPrice"));
    item.note = r.text("note");
    item.unitQty = r.truncated("unitQty", 1);
    item.variantLabel = r.anyText("variantLabel");
    item.imei = r.anyText("imei");
    item.warrantyMonths = r.truncated("warrantyMonths");
    item.sizeLabel = r.anyText("sizeLabel");
    item.addOnTo = r.anyText("addOnTo");
    item.addOnCat = r.anyText("addOnCat");
    return item;
}

base::Json CartItem::toJson() const
{
    base::Json out = base::Json::object();
    out["product"] = product.toJson();
    out["size"] = base::toStd(size);
    out["ice"] = base::toStd(ice);
    base::Json tops = base::Json::array();
    for (const Product &t : toppings)
        tops.push_back(t.toJson());
    out["toppings"] = std::move(tops);
    out["quantity"] = quantity;
    out["totalPrice"] = base::jReal(totalPrice);
    out["note"] = base::toStd(note);
    out["unitQty"] = unitQty;
    out["variantLabel"] = base::toStd(variantLabel);
    out["imei"] = base::toStd(imei);
    out["warrantyMonths"] = warrantyMonths;
    if (!sizeLabel.isEmpty())
        out["sizeLabel"] = base::toStd(sizeLabel);
    if (!addOnTo.isEmpty())
        out["addOnTo"] = base::toStd(addOnTo);
    if (!addOnCat.isEmpty())
        out["addOnCat"] = base::toStd(addOnCat);
    return out;
}

} // namespace core
