/*
 * Converts products to and from JSON and answers questions on price and stock. Both public readers
 * end in read(), which treats just the first five fields differently by source. Its keys must
 * match those of toJson, because withId copies a product by writing and rereading it; a field
 * missing from either side would be lost there. Prices are written as bare numbers and take their
 * currency from the reader's argument. The stock checks put variants before the product's own
 * stock.
 */
#include "core/catalogue/product.h"

#include "core/catalogue/categories/category_kind.h"
#include "core/common/field_reader.h"
#include "core/common/record_docs.h"
#include "core/catalogue/variants/variant_axes.h"
#include "core/money/shop_currency.h"

#include <cmath>

namespace core {

namespace {

// StoredMap is a map as toJson writes it, with the id inside; Document is a database record whose
// id comes from outside and whose fields may be missing.
enum class Source { StoredMap, Document };

// Elements of a stored list that are maps, each read by its record's reader; a value that is
// not a list reads as empty and elements of other kinds are skipped, so one odd entry written
// by an older device does not make the whole product unreadable.
template <typename T, typename... Args>
QList<T> readList(const FieldReader &r, std::string_view key, const Args &...args)
{
    // The extra arguments go to each element's reader, such as the currency for units and
    // variants. An exception thrown by that reader is not caught here and ends the whole read.
    QList<T> out;
    const base::Json *v = r.find(key);
    if (!v || !v->is_array())
        return out;
    for (const base::Json &e : *v)
        if (e.is_object())
            out << T::fromJson(e, args...);
    return out;
}

template <typename T> base::Json writeList(const QList<T> &items)
{
    // Starting as an array makes an empty list "[]" rather than null, which readList would also
    // accept but other readers may not.
    base::Json out = base::Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

base::Json writeMap(const TextMap &map)
{
    base::Json out = base::Json::object();
    for (const auto &[k, v] : map)
        out[base::toStd(k)] = base::toStd(v);
    return out;
}

Product read(const base::Json &map, Source source, const QString &docId, const QString &currency)
{
    const FieldReader r(map);
    Product p;
    // Reads one price key in the shared currency, so a product's prices cannot end up in different
    // ones.
    const auto money = [&](std::string_view key) { return storedProductPrice(r.real(key), currency); };
    if (source == Source::StoredMap) {
        // The required readers take no fallback value, in contrast to the document branch, where a
        // missing category becomes "Drink".
        p.id = r.requiredText("id");
        p.name = r.requiredText("name");
        p.priceM = storedProductPrice(r.requiredReal("priceM"), currency);
        p.category = r.requiredText("category");
        p.image = r.requiredText("image");
    } else {
        p.id = docId;
        p.name = r.text("name");
        p.priceM = money("priceM");
        p.category = r.text("category", QStringLiteral("Drink"));
        p.image = r.text("image");
    }
    p.priceL = money("priceL");
    // A cost is a rate per unit and does not go through the currency rounding used for prices.
    p.cost = UnitCost(r.real("cost"));
    p.priceS = money("priceS");
    p.isCheese = r.flag("isCheese");
    p.isAvailable = r.flag("isAvailable", true);
    p.trackStock = r.flag("trackStock");
    p.stock = r.real("stock");
    p.lowStockThreshold = r.truncated("lowStockThreshold", 5);
    p.toppingFor = r.text("toppingFor", QStringLiteral("all"));
    p.barcode = r.text("barcode");
    p.expiryDate = r.text("expiryDate");
    p.units = readList<ProductUnit>(r, "units", currency);
    p.variants = readList<ProductVariant>(r, "variants", currency);
    p.serialized = r.flag("serialized");
    p.warrantyMonths = r.truncated("warrantyMonths");
    p.deviceType = r.anyText("deviceType");
    p.brand = r.anyText("brand");
    p.isIngredient = r.flag("isIngredient");
    p.unit = r.anyText("unit");
    p.recipe = readList<RecipeLine>(r, "recipe");
    if (const base::Json *specs = r.find("specs"); specs && specs->is_object()) {
        // Values of other kinds are turned into text; a `specs` that is not an object leaves the
        // map empty.
        for (const auto &[k, v] : specs->items())
            p.specs.insert(base::toQ(k), FieldReader::textOf(v));
    }
    p.wholesalePrice = money("wholesalePrice");
    p.priceCurrency = r.anyText("priceCurrency", QStringLiteral("LAK"));
    p.priceForeign = UnitCost(r.real("priceForeign"));
    p.costForeign = UnitCost(r.real("costForeign"));
    // The raw value is handed over whatever its kind, so checking its shape is left to the parser;
    // the axes below work the same way.
    if (const base::Json *v = r.find("sizeNames"))
        p.sizeNames = parseSizeNames(*v);
    if (const base::Json *v = r.find("variantAxes"))
        p.variantAxes = parseVariantAxes(*v);
    return p;
}

} // namespace

// A whole figure (nearly every one, and the zero of a size not offered) is taken as it is,
// without the decimal rounding's cost, which a catalogue of thousands pays four times a product.
base::Money storedProductPrice(double figure, const QString &currency)
{
    // The fast path needs all three tests. 15000.5 fails the first, as does NaN, which never
    // equals itself. Infinity passes it but fails the size limit, which also keeps the cast in
    // range. With decimals in the currency, a figure is no longer the same number as its count of
    // units.
    if (figure == std::trunc(figure) && std::fabs(figure) <= double(base::Money::kMaxUnits)
            && base::Money::decimals(currency) == 0)
        return base::Money::ofUnits(qint64(figure), currency);
    return shopMoney(figure, currency);
}

Product Product::fromJson(const base::Json &map, const QString &currency)
{
    return read(map, Source::StoredMap, {}, currency);
}

Product Product::fromFirestore(const QString &docId, const base::Json &data, const QString &currency)
{
    // The data is checked before any field is read, with the id at hand for the check.
    requireDocData(data, QStringLiteral("product"), docId);
    return read(data, Source::Document, docIdOf(docId), currency);
}

base::Json Product::toJson() const
{
    base::Json out = base::Json::object();
    out["id"] = base::toStd(id);
    out["name"] = base::toStd(name);
    // The currency is not written with the figure, so whoever reads the map back must supply the
    // same one.
    out["priceM"] = base::jReal(priceM.toDouble());
    out["priceL"] = base::jReal(priceL.toDouble());
    out["priceS"] = base::jReal(priceS.toDouble());
    out["cost"] = base::jReal(cost.perUnit());
    out["category"] = base::toStd(category);
    out["isCheese"] = isCheese;
    out["image"] = base::toStd(image);
    out["isAvailable"] = isAvailable;
    out["trackStock"] = trackStock;
    out["stock"] = base::jQuantity(stock);
    out["lowStockThreshold"] = lowStockThreshold;
    out["toppingFor"] = base::toStd(toppingFor);
    out["barcode"] = base::toStd(barcode);
    out["expiryDate"] = base::toStd(expiryDate);
    out["units"] = writeList(units);
    out["variants"] = writeList(variants);
    out["serialized"] = serialized;
    out["warrantyMonths"] = warrantyMonths;
    out["deviceType"] = base::toStd(deviceType);
    out["brand"] = base::toStd(brand);
    out["isIngredient"] = isIngredient;
    out["unit"] = base::toStd(unit);
    out["recipe"] = writeList(recipe);
    out["specs"] = writeMap(specs);
    out["wholesalePrice"] = base::jReal(wholesalePrice.toDouble());
    out["priceCurrency"] = base::toStd(priceCurrency);
    out["priceForeign"] = base::jReal(priceForeign.perUnit());
    // This and the two maps below are left out when they hold nothing, so a reader must accept
    // their absence, as read() does.
    if (costForeign.isPositive())
        out["costForeign"] = base::jReal(costForeign.perUnit());
    if (!sizeNames.isEmpty())
        out["sizeNames"] = writeMap(sizeNames);
    if (!variantAxes.isEmpty())
        out["variantAxes"] = writeMap(variantAxes);
    return out;
}

// Returns a changed copy and leaves this product as it is. The id is not among the fields taken;
// withId is the way to change it.
Product Product::copyWith(const Changes &c) const
{
    Product p = *this;
    // An unset change keeps the field, while a set one overwrites it even with zero or an empty
    // text, which is how a field is cleared. The lambda is generic because the field types differ.
    auto take = [](auto &field, const auto &change) {
        if (change)
            field = *change;
    };
    take(p.name, c.name);
    take(p.image, c.image);
    take(p.priceM, c.priceM);
    take(p.priceS, c.priceS);
    take(p.priceL, c.priceL);
    take(p.cost, c.cost);
    take(p.category, c.category);
    take(p.isCheese, c.isCheese);
    take(p.isAvailable, c.isAvailable);
    take(p.trackStock, c.trackStock);
    take(p.stock, c.stock);
    take(p.toppingFor, c.toppingFor);
    take(p.barcode, c.barcode);
    take(p.expiryDate, c.expiryDate);
    take(p.units, c.units);
    take(p.variants, c.variants);
    take(p.variantAxes, c.variantAxes);
    take(p.serialized, c.serialized);
    take(p.warrantyMonths, c.warrantyMonths);
    take(p.deviceType, c.deviceType);
    take(p.brand, c.brand);
    take(p.specs, c.specs);
    take(p.wholesalePrice, c.wholesalePrice);
    take(p.priceCurrency, c.priceCurrency);
    take(p.priceForeign, c.priceForeign);
    take(p.costForeign, c.costForeign);
    take(p.isIngredient, c.isIngredient);
    take(p.unit, c.unit);
    take(p.recipe, c.recipe);
    take(p.sizeNames, c.sizeNames);
    return p;
}

Product Product::withId(const QString &newId) const
{
    base::Json map = toJson();
    map["id"] = base::toStd(newId);
    // priceM's currency is used for the reread, so the bare figures become the same money again.
    return fromJson(map, priceM.currency());
}

base::Money Product::priceForSize(const QString &size) const
{
    // A size without a price of its own costs the M price: "S" with priceS at 0 gives priceM. Any
    // other text, a lower-case "s" included, gives priceM too.
    if (size == u"S" && priceS.isPositive())
        return priceS;
    if (size == u"L" && priceL.isPositive())
        return priceL;
    return priceM;
}

double Product::sellableStock() const
{
    if (variants.isEmpty())
        return stock;
    double stockSum = 0;
    // Negative variants are left out so that an oversold one does not hide the others: stocks of
    // 3, -2 and 4 give 7, not 5.
    for (const ProductVariant &v : variants)
        if (v.stock > 0)
            stockSum += v.stock;
    return stockSum;
}

bool Product::lowStock() const
{
    // Having variants counts as tracking, whatever the trackStock flag says.
    if (variants.isEmpty() && !trackStock)
        return false;
    const double s = sellableStock();
    // Nothing left is not low but sold out: with a threshold of 5, a stock of 5 is low and 0 is
    // not.
    return s > 0 && s <= lowStockThreshold;
}

bool Product::soldOut() const
{
    // Tested on the sum, so one variant with a piece left keeps the product on sale. Less than one
    // whole piece counts as none.
    if (!variants.isEmpty())
        return sellableStock() < 1;
    // A product without variants and without tracking is never sold out, whatever its stock
    // number.
    return trackStock && stock < 1;
}

QString Product::axisA() const
{
    const QString *v = variantAxes.find(QStringLiteral("a"));
    // The Lao default stands in just for a missing key; a name stored as empty is returned as it
    // is. axisB follows the same rule.
    return v ? *v : QStringLiteral("ໄຊ");
}

QString Product::axisB() const
{
    const QString *v = variantAxes.find(QStringLiteral("b"));
    return v ? *v : QStringLiteral("ສີ");
}

} // namespace core
