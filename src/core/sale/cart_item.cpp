/*
 * Keeps a line's total in step with its quantity and moves the line to and from its stored map. No
 * unit price is stored; it is derived from the total when needed. fromJson and toJson must agree
 * on keys, and both hand the nested product and toppings to Product's own conversion.
 */
#include "core/sale/cart_item.h"

#include "core/catalogue/categories/category_kind.h"
#include "core/common/field_reader.h"
#include "core/money/shop_currency.h"

namespace core {

base::Money CartItem::unitPrice() const
{
    // Also keeps a quantity of 0 from becoming a divisor.
    if (quantity < 1)
        return totalPrice;
    return base::Money::fromDouble(totalPrice.toDouble() / double(quantity), totalPrice.currency());
}

// Setting 0 makes the total 0, and later scaling cannot bring the price back; Cart::changeQty
// removes such a line instead.
void CartItem::setQuantity(qint64 newQuantity)
{
    // Below one unit the total is the unit price (unitPrice()). Scaled as one product and one
    // quotient, so 3 at 9,999 made 7 gives 23,331 and not a twice-rounded unit price times 7.
    const double units = totalPrice.toDouble() * double(newQuantity);
    totalPrice = base::Money::fromDouble(
            quantity < 1 ? units : units / double(quantity), totalPrice.currency());
    // Assigned last, since the division above needs the old quantity.
    quantity = newQuantity;
}

QString CartItem::sizeText() const
{
    return sizeDisplayText(size, sizeLabel);
}

CartItem CartItem::fromJson(const base::Json &map, const QString &currency)
{
    const FieldReader r(map);
    const base::Json *product = r.find("product");
    // fail has to leave by exception, because the pointer is dereferenced further down. It is
    // given the offending value, or null when the key is absent.
    if (!product || !product->is_object())
        FieldReader::fail("product", "map", product);
    const base::Json *toppings = r.find("toppings");
    if (!toppings || !toppings->is_array())
        FieldReader::fail("toppings", "list", toppings);
    QList<Product> tops;
    for (const base::Json &t : *toppings) {
        // One malformed topping refuses the whole line, so a line is not read back with fewer
        // toppings than it was sold with.
        if (!t.is_object())
            FieldReader::fail("toppings", "list of maps", &t);
        tops << Product::fromJson(t, currency);
    }
    // Checked by hand so that a missing quantity is an error and not a default.
    if (!r.has("quantity"))
        FieldReader::fail("quantity", "integer", nullptr);

    CartItem item(Product::fromJson(*product, currency), r.requiredText("size"), r.requiredText("ice"),
            std::move(tops), r.integer("quantity"),
            shopMoney(r.requiredReal("totalPrice"), currency));
    item.note = r.text("note");
    // A missing unitQty counts as 1; at 0 the line would vanish from Cart::heldUnits.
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
    // Written without its currency, so the reader has to pass fromJson the same one.
    out["totalPrice"] = base::jReal(totalPrice.toDouble());
    out["note"] = base::toStd(note);
    out["unitQty"] = unitQty;
    out["variantLabel"] = base::toStd(variantLabel);
    out["imei"] = base::toStd(imei);
    out["warrantyMonths"] = warrantyMonths;
    // These last three keys are left out when empty, and fromJson accepts their absence.
    if (!sizeLabel.isEmpty())
        out["sizeLabel"] = base::toStd(sizeLabel);
    if (!addOnTo.isEmpty())
        out["addOnTo"] = base::toStd(addOnTo);
    if (!addOnCat.isEmpty())
        out["addOnCat"] = base::toStd(addOnCat);
    return out;
}

} // namespace core
