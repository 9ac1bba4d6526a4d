/*
 * Holds an open product form as editable texts and rows and turns them into a Product on save.
 * forAdd or forEdit fills the form, choosing a category or mode adjusts the fields that depend on
 * it, and save parses the texts again. Figures stay in the product's price currency until save
 * converts them to kip with the rates from loadRates. Where an edited product's currency has no
 * rate, the ratio and the amounts recorded by forEdit are used instead, so both have to be set
 * while the form is opened.
 */
#include "core/catalogue/form/product_form.h"

#include "base/money.h"
#include "base/prefs.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/catalogue/form/device_details.h"
#include "core/catalogue/product_expiry.h"
#include "core/catalogue/form/product_specs.h"
#include "core/catalogue/form/sale_mode.h"
#include "core/catalogue/form/size_names_choice.h"
#include "core/catalogue/variants/sizes_to_variants.h"
#include "core/money/shop_currency.h"
#include "core/common/date_time.h"
#include "core/common/num_input.h"
#include "core/money/currency_prefs.h"
#include "core/money/foreign_ccy.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

const QString kip = QStringLiteral("LAK");
const QString detailsLabel = QStringLiteral("ລາຍລະອຽດ");

// A money text as typed: separators removed; anything that is not a finite number is 0.
double moneyOf(const QString &text)
{
    const double v = tryParseDouble(text).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

QString groupedInteger(qint64 value)
{
    return groupThousands(QString::number(value));
}

bool sameAmount(double a, double b)
{
    // The tolerance is relative, with a floor of 1e-9 for amounts below 1. Figures with two
    // decimals that differ by 0.01 stay distinct up to nearly ten million.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

} // namespace

QString productIdAt(qint64 epochMicros)
{
    QString id = DateTime::fromMicros(epochMicros, DateTime::Zone::Local).toIso();
    // Index 10 is the place right after a ten-character yyyy-mm-dd date, where ISO text has its T;
    // the id has a blank there.
    id[10] = u' ';
    return id;
}

QString formMoneyText(UnitCost figure)
{
    const double n = figure.perUnit();
    if (!std::isfinite(n))
        return QStringLiteral("0");
    // The bound keeps the cast to qint64 in range and stays below 2^53, up to which a double holds
    // whole numbers exactly. So 12 is shown without decimals, and 12.5 as 12.50.
    if (n == std::trunc(n) && std::abs(n) < 9e15)
        return groupThousands(QString::number(qint64(n)));
    return groupThousands(QString::number(base::roundHalfAway(n, 2), 'f', 2));
}

ProductForm ProductForm::forAdd(const QString &defaultCategory, QList<CategoryDef> categories)
{
    ProductForm f;
    f._kind = Kind::Add;
    f._categories = std::move(categories);
    // A default category missing from the shop's list is not taken, because categoryChoices adds
    // an unlisted category only while editing.
    const bool listed = std::any_of(f._categories.cbegin(), f._categories.cend(),
            [&](const CategoryDef &c) { return c.value() == defaultCategory; });
    if (listed)
        f._category = defaultCategory;
    else if (!f._categories.isEmpty())
        f._category = f._categories.first().value();
    else
        f._category = QStringLiteral("Drink");
    f.priceMText = groupedInteger(15000);
    f.priceSText = groupedInteger(10000);
    f.priceLText = groupedInteger(20000);
    f.costText = QStringLiteral("0");
    f.wholesaleText = QStringLiteral("0");
    f.stockText = QStringLiteral("0");
    f.warrantyText = QStringLiteral("12");
    f.lowStockText = QStringLiteral("5");
    // Runs after the category is settled, since mode, device type and size flags are all derived
    // from it.
    f.applyCategoryDefaults();
    return f;
}

ProductForm ProductForm::forEdit(const Product &product, QList<CategoryDef> categories)
{
    ProductForm f;
    f._kind = Kind::Edit;
    f._categories = std::move(categories);
    f._original = product;
    f._category = product.category;
    f.name = product.name;
    f.stockText = groupedInteger(product.stock);
    f.barcode = product.barcode;
    f.warrantyText = groupedInteger(product.warrantyMonths);
    f.brand = product.brand;
    f.unit = product.unit;
    // collectSpecs looks texts up by their exact label, so the stored keys are normalized on the
    // way in.
    for (const auto &[key, text] : product.specs)
        f._specTexts.insert(normalizeSpecKey(key), text); // of two spellings the later counts
    f.expiry = product.expiryDate;
    f.image = product.image;
    f.toppingFor = product.toppingFor;
    f._deviceType = product.deviceType.isEmpty() ? QStringLiteral("phone") : product.deviceType;
    f.cheese = product.isCheese;
    f.available = product.isAvailable;
    f.trackStock = product.trackStock;
    // Either size price sets this flag. It also lets a stored L price survive a save in a mode
    // without sizes, as long as no other mode or category is chosen.
    f._twoSizes = product.priceL.isPositive() || product.priceS.isPositive();
    f._serialized = product.serialized;
    f.isIngredient = product.isIngredient;
    f.recipe = product.recipe;
    f.sizeNames = product.sizeNames;
    f.variantAxes = product.variantAxes;

    // Prices back in the product's own currency.
    f._priceCurrency = product.priceCurrency;
    const bool foreign = product.priceCurrency != kip;
    const double foreignPerPiece = product.priceForeign.perUnit();
    // The factor is foreign currency per kip: 50 foreign for 1,000,000 kip gives 0.00005. Both
    // prices must be positive, or the quotient would be useless for converting back.
    if (foreign && foreignPerPiece > 0 && product.priceM.isPositive())
        f._factor = foreignPerPiece / product.priceM.toDouble();
    const bool scaled = f._factor != 1;
    // Rounding to two decimals loses kip, so each shown figure is remembered with its kip amount.
    // With a factor of 0.00005, 133,333 kip is shown as 6.67, and dividing that back would give
    // 133,400.
    auto nat = [&f, scaled](double base) {
        const double shown = scaled ? base::roundHalfAway(base * f._factor, 2) : base;
        if (scaled)
            f._openedAmounts.append({shown, base});
        return shown;
    };
    // The main foreign price is itself stored, so it is shown as it is and not worked out from
    // kip.
    const bool mainForeign = foreign && foreignPerPiece > 0;
    f.priceMText = formMoneyText(
            UnitCost(mainForeign ? foreignPerPiece : product.priceM.toDouble()));
    if (scaled && mainForeign)
        f._openedAmounts.append({foreignPerPiece, product.priceM.toDouble()});
    f.priceSText = formMoneyText(UnitCost(nat(product.priceS.toDouble())));
    f.priceLText = formMoneyText(UnitCost(nat(product.priceL.toDouble())));
    f.wholesaleText = formMoneyText(UnitCost(nat(product.wholesalePrice.toDouble())));
    UnitCost shownCost = product.cost;
    // A stored foreign cost comes first; without one, the kip cost is scaled by the ratio of the
    // main prices. If neither is possible, the kip figure stays.
    if (foreign) {
        if (product.costForeign.isPositive())
            shownCost = product.costForeign;
        else if (foreignPerPiece > 0 && product.priceM.isPositive())
            shownCost = UnitCost(product.cost.perUnit() * foreignPerPiece / product.priceM.toDouble());
    }
    f.costText = formMoneyText(shownCost);
    // The pair uses the figure parsed back from the text, because formMoneyText may have rounded
    // it and the save will see the same parsed figure.
    if (scaled)
        f._openedAmounts.append({moneyOf(f.costText), product.cost.perUnit()});
    for (const ProductUnit &u : product.units)
        f.units.append(FormUnit(u.name, UnitCost(nat(u.price.toDouble())), u.qty, u.barcode));
    for (const ProductVariant &v : product.variants)
        f.variants.append(FormVariant(v.size, v.color, v.stock, v.barcode,
                UnitCost(nat(v.price.toDouble())), UnitCost(nat(v.wholesale.toDouble()))));

    // The first match wins, so a device with variants opens as a device. Once the S price has been
    // ruled out, _twoSizes can only come from a positive L price.
    if (product.serialized || !product.deviceType.isEmpty())
        f._saleMode = SaleMode::it;
    else if (!product.variants.isEmpty())
        f._saleMode = SaleMode::variants;
    else if (!product.units.isEmpty())
        f._saleMode = SaleMode::units;
    else if (product.priceS.isPositive())
        f._saleMode = SaleMode::sml;
    else if (f._twoSizes)
        f._saleMode = SaleMode::ml;
    else
        f._saleMode = SaleMode::single;
    return f;
}

// --- Category and sale mode -------------------------------------------------------------------

CategoryDef ProductForm::categoryRecord() const
{
    for (const CategoryDef &c : _categories)
        if (c.value() == _category)
            return c;
    // A category that is no longer listed still yields a usable record, so mode, device type and
    // icon can be derived without a check for a missing one.
    return CategoryDef(_category, _category, QStringLiteral("box"));
}

QList<ProductForm::Choice> ProductForm::categoryChoices() const
{
    QList<Choice> out;
    bool listed = false;
    for (const CategoryDef &c : _categories) {
        out.append({c.value(), c.label()});
        listed = listed || c.value() == _category;
    }
    // Without this extra choice an edited product whose category was removed from the shop's list
    // would have no entry for its own category.
    if (isEdit() && !listed)
        out.append({_category, _category + QStringLiteral(" (ເກົ່າ)")});
    return out;
}

void ProductForm::applyCategoryDefaults()
{
    const CategoryDef record = categoryRecord();
    _saleMode = modeForCategory(record);
    _deviceType = deviceTypeForCategory(record);
    // Needs the mode and device type set just above. An accessory is sold in the device mode but
    // without serial numbers: "it_acc" gives "accessory", hence false.
    _serialized = _saleMode == SaleMode::it && _deviceType != u"accessory";
    _twoSizes = _saleMode == SaleMode::ml || _saleMode == SaleMode::sml;
}

void ProductForm::chooseCategory(const QString &value)
{
    _category = value;
    applyCategoryDefaults();
    // save writes units and variants whatever the mode is, so rows that belong to another mode
    // have to be dropped here.
    if (_saleMode != SaleMode::units)
        units.clear();
    if (_saleMode != SaleMode::variants)
        variants.clear();
}

void ProductForm::chooseMode(const QString &mode)
{
    _saleMode = mode;
    // Unlike applyCategoryDefaults, this leaves the device type as it is and does not consult it
    // for the serial flag.
    _serialized = mode == SaleMode::it;
    _twoSizes = mode == SaleMode::ml || mode == SaleMode::sml;
    if (mode != SaleMode::units)
        units.clear();
    if (mode != SaleMode::variants)
        variants.clear();
}

QString ProductForm::placeholderIcon() const
{
    return categoryRecord().icon();
}

// --- Sizes --------------------------------------------------------------------------------------

TextMap ProductForm::categorySizeNames() const
{
    // The qualifier is required: inside the class the member of the same name hides the free
    // function.
    return core::categorySizeNames(_categories, _category);
}

QString ProductForm::sizeLabel(const QString &code) const
{
    return sizeName(code, categorySizeNames(), sizeNames,
            _saleMode == SaleMode::ml ? SizeMode::TwoSizes : SizeMode::ThreeSizes);
}

QString ProductForm::priceLabel(const QString &code) const
{
    const QString price = QStringLiteral("ລາຄາ");
    const bool sized = _saleMode == SaleMode::ml || _saleMode == SaleMode::sml;
    // S and L are always labelled with their size name; M gets one only in the modes with sizes,
    // since elsewhere it is the product's single price.
    if (code != u"M" || sized)
        return price + u' ' + sizeLabel(code);
    if (_saleMode == SaleMode::variants)
        return QStringLiteral("ລາຄາ (ເລີ່ມຕົ້ນ)");
    return price;
}

void ProductForm::sizesToVariants()
{
    const AmountMap prices = {{QStringLiteral("S"), moneyOf(priceSText)},
            {QStringLiteral("M"), moneyOf(priceMText)}, {QStringLiteral("L"), moneyOf(priceLText)}};
    // Must run before the mode is changed, as the old mode is an input. The prices passed on are
    // the shown figures, still in the price currency, as the variant rows expect.
    variants = variantsFromSizes(categorySizeNames(), _saleMode, prices, sizeNames);
    _saleMode = SaleMode::variants;
    // With this flag off and the mode no longer sml, save writes the S and L prices as 0.
    _twoSizes = false;
    units.clear();
}

QString ProductForm::sizesToVariantsMessage()
{
    return QStringLiteral("ປ່ຽນເປັນ ຫຼາຍແບບ ແລ້ວ — ໃສ່ສະຕັອກຂອງແຕ່ລະແບບ ແລ້ວກົດ ບັນທຶກ");
}

// --- What the form shows ------------------------------------------------------------------------

bool ProductForm::showsOtherBrand() const
{
    return _saleMode != SaleMode::it && !isIngredient;
}

bool ProductForm::showsBrandButton() const
{
    return !brandOpen && brand.trimmed().isEmpty();
}

bool ProductForm::showsStockBlock() const
{
    return _saleMode != SaleMode::variants && _saleMode != SaleMode::it;
}

bool ProductForm::showsSizeStockHint() const
{
    return (_saleMode == SaleMode::ml || _saleMode == SaleMode::sml) && trackStock;
}

// --- Devices ------------------------------------------------------------------------------------

void ProductForm::setDeviceType(const QString &code)
{
    _deviceType = code.isEmpty() ? QStringLiteral("phone") : code;
}

QStringList ProductForm::specLabels() const
{
    const QStringList labels = specLabelsOf(_deviceType);
    // A device type without detail names of its own still gets one general details field.
    return labels.isEmpty() ? QStringList{detailsLabel} : labels;
}

void ProductForm::ensureSpec(const QString &label)
{
    // Keeps a text that is already there, whereas setSpecText overwrites it.
    if (!_specTexts.contains(label))
        _specTexts.insert(label, QString());
}

void ProductForm::setSpecText(const QString &label, const QString &text)
{
    _specTexts.insert(label, text);
}

TextMap ProductForm::collectSpecs() const
{
    TextMap out;
    // Only the labels of the current device type are collected. Texts typed under another type
    // stay in the form and reappear if that type is chosen again, but they are not saved.
    for (const QString &label : specLabels()) {
        const QString text = _specTexts.value(label).trimmed();
        if (!text.isEmpty())
            out.insert(label, text);
    }
    return out;
}

// --- Currency -----------------------------------------------------------------------------------

void ProductForm::loadRates(const base::Prefs &prefs)
{
    // Cleared before the preference is checked, so switching multi-currency off leaves no old rate
    // behind and the currency row disappears.
    _rates = {};
    if (!currencyPrefs::multiCurrency.read(prefs))
        return;
    for (const ForeignCcy &c : ForeignCcy::all())
        _rates.insert(c.code, c.rate->read(prefs));
}

bool ProductForm::showsCurrencyRow() const
{
    return std::any_of(_rates.begin(), _rates.end(), [](const auto &e) { return e.second > 0; });
}

QList<ProductForm::Choice> ProductForm::currencyChoices() const
{
    QList<Choice> out = {{kip, QStringLiteral("₭ ກີບ")}};
    for (const ForeignCcy &c : ForeignCcy::all()) {
        // Written as a negated comparison so that a NaN rate is left out along with zero and
        // negative ones.
        if (!(_rates.value(c.code, 0.0) > 0))
            continue;
        out.append({c.code, c.symbol.isEmpty() ? c.laoWord : c.symbol + u' ' + c.laoWord});
    }
    return out;
}

QString ProductForm::rateNote() const
{
    if (_priceCurrency == kip)
        return {};
    return QStringLiteral(" ລາຄາເປັນ ") + _priceCurrency + QStringLiteral(" (1 ") + _priceCurrency
            + QStringLiteral(" = ") + base::formatNumber(_rates.value(_priceCurrency, 0.0), u"#,###")
            + QStringLiteral(" ກີບ)");
}

void ProductForm::setPriceCurrency(const QString &code)
{
    _priceCurrency = code.isEmpty() ? kip : code;
}

QString ProductForm::costLabel() const
{
    if (_priceCurrency == kip)
        return QStringLiteral("ຕົ້ນທຶນ");
    return QStringLiteral("ຕົ້ນທຶນ (") + _priceCurrency + u')';
}

bool ProductForm::byOwnRatio() const
{
    // The ratio recorded at opening holds for the stored currency alone, so it is dropped once
    // another one is chosen. A positive rate takes precedence over it.
    return isEdit() && _priceCurrency != kip && _priceCurrency == _original.priceCurrency
            && !(_rates.value(_priceCurrency, 0.0) > 0) && _factor != 1;
}

double ProductForm::baseOfUnrated(double shown, bool round) const
{
    // A figure left as it was opened gets its exact kip amount back: 6.67 returns 133,333, not
    // 133,400. Pairs are tried in the order forEdit recorded them, so the first of two equal shown
    // figures counts.
    for (const auto &[opened, base] : _openedAmounts)
        if (sameAmount(opened, shown))
            return base;
    // Only a newly typed figure gets here. Division undoes the factor, which is foreign per kip;
    // kipOf asks for rounding to whole kip, the main price and the cost do not.
    const double base = shown / _factor;
    return round ? base::roundHalfAway(base) : base;
}

double ProductForm::enteredKip() const
{
    const double v = moneyOf(priceMText);
    if (_priceCurrency == kip)
        return v;
    const double rate = _rates.value(_priceCurrency, 0.0);
    // With a rate of 20,000, a price of 50 becomes 1,000,000 kip. The current rate also applies to
    // an edited product whose price was not touched, so saving can change its kip price.
    if (rate > 0)
        return v * rate;
    return byOwnRatio() ? baseOfUnrated(v, false) : v;
}

// Follows the same steps as enteredKip but returns a UnitCost, so a cost per piece keeps its
// fraction of a kip.
UnitCost ProductForm::enteredCostKip() const
{
    const double v = moneyOf(costText);
    if (_priceCurrency == kip)
        return UnitCost(v);
    const double rate = _rates.value(_priceCurrency, 0.0);
    if (rate > 0)
        return UnitCost(v * rate);
    return UnitCost(byOwnRatio() ? baseOfUnrated(v, false) : v);
}

base::Money ProductForm::kipOf(UnitCost shown) const
{
    const double figure = shown.perUnit();
    // Zero stands for "no price of its own" in variants and wholesale, so it skips the conversion;
    // the negated test sends NaN the same way.
    if (_priceCurrency == kip || !(figure > 0))
        return shopMoney(figure, kip);
    const double rate = _rates.value(_priceCurrency, 0.0);
    if (rate > 0)
        return shopMoney(figure * rate, kip);
    return shopMoney(byOwnRatio() ? baseOfUnrated(figure, true) : figure, kip);
}

UnitCost ProductForm::priceForeignVal() const
{
    // In kip the foreign figure is stored as 0; forEdit takes a foreign price into account only
    // when it is positive.
    return UnitCost(_priceCurrency == kip ? 0.0 : moneyOf(priceMText));
}

UnitCost ProductForm::costForeignVal() const
{
    return UnitCost(_priceCurrency == kip ? 0.0 : moneyOf(costText));
}

QList<ProductUnit> ProductForm::unitsKip() const
{
    QList<ProductUnit> out;
    for (const FormUnit &u : units)
        out.append(ProductUnit(u.name, kipOf(u.price), u.qty, u.barcode));
    return out;
}

QList<ProductVariant> ProductForm::variantsKip() const
{
    QList<ProductVariant> out;
    for (const FormVariant &v : variants)
        out.append(ProductVariant(
                v.size, v.color, v.stock, v.barcode, kipOf(v.price), kipOf(v.wholesale)));
    return out;
}

// --- Expiry -------------------------------------------------------------------------------------

ProductForm::ExpiryRange ProductForm::expiryRange(const QDate &today) const
{
    ExpiryRange r;
    // In 2030 the range runs from the first day of 2029 to the first day of 2040, so today always
    // lies inside it. An expiry text that cannot be parsed leaves the picker on today.
    r.first = QDate(today.year() - 1, 1, 1);
    r.last = QDate(today.year() + 10, 1, 1);
    r.initial = today;
    if (const std::optional<DateTime> at = parseExpiry(expiry))
        r.initial = std::clamp(at->date(), r.first, r.last); // an older date opens on the first day
    return r;
}

void ProductForm::setExpiryDate(const QDate &date)
{
    // Month and day are padded to two digits, so March 7 gives "03-07" after the year, and the
    // texts sort in date order.
    expiry = QStringLiteral("%1-%2-%3")
                     .arg(date.year())
                     .arg(date.month(), 2, 10, QLatin1Char('0'))
                     .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString ProductForm::expiryTitle() const
{
    if (expiry.isEmpty())
        return QStringLiteral("ວັນໝົດອາຍຸ (ບໍ່ໃສ່ກໍໄດ້)");
    return QStringLiteral("ໝົດອາຍຸ: ") + expiry;
}

// --- Save ---------------------------------------------------------------------------------------

std::optional<Product> ProductForm::save(qint64 epochMicros) const
{
    // Only adding insists on a name; an edited product is saved even when its name was emptied. A
    // caller has to expect no product here.
    if (_kind == Kind::Add && name.isEmpty())
        return std::nullopt; // blanks count as a name
    const bool it = _saleMode == SaleMode::it;
    const bool sized = _saleMode == SaleMode::ml || _saleMode == SaleMode::sml;

    Product::Changes c;
    c.name = name;
    c.image = image;
    const auto kipMoney = [](double figure) { return shopMoney(figure, kip); };
    c.priceM = kipMoney(enteredKip());
    // The size texts keep their figures while another mode is active; forAdd even prefills 10,000
    // and 20,000. Without these conditions a single-price product would be saved with size prices.
    c.priceS = kipOf(UnitCost(_saleMode == SaleMode::sml ? moneyOf(priceSText) : 0.0));
    c.priceL = kipOf(UnitCost(_twoSizes ? moneyOf(priceLText) : 0.0));
    c.cost = enteredCostKip();
    c.category = _category;
    c.isCheese = cheese;
    c.isAvailable = isEdit() ? available : true;
    // A device tracks its stock regardless of the form's switch.
    c.trackStock = it || trackStock;
    c.toppingFor = toppingFor;
    c.barcode = barcode.trimmed();
    c.expiryDate = expiry;
    c.units = unitsKip();
    c.variants = variantsKip();
    c.variantAxes = _saleMode == SaleMode::variants ? variantAxes : TextMap();
    c.serialized = _serialized;
    c.warrantyMonths = tryParseInt(warrantyText).value_or(0);
    // Has to be empty outside the device mode, because forEdit opens a product with a device type
    // as a device.
    c.deviceType = it ? _deviceType : QString();
    c.brand = isIngredient ? QString() : brand.trimmed();
    c.specs = it ? collectSpecs() : TextMap();
    c.wholesalePrice = kipOf(UnitCost(moneyOf(wholesaleText)));
    c.priceCurrency = _priceCurrency;
    c.priceForeign = priceForeignVal();
    c.costForeign = costForeignVal();
    c.isIngredient = isIngredient;
    c.unit = isIngredient ? unit.trimmed() : QString();
    QList<RecipeLine> lines;
    // Devices and ingredients are saved without a recipe, and rows where no ingredient was chosen
    // are left out. The form's own rows stay, so the user can go on editing.
    if (!it && !isIngredient) {
        for (const RecipeLine &line : recipe)
            if (!line.ingredientId.isEmpty())
                lines.append(line);
    }
    c.recipe = lines;
    c.sizeNames = sized ? sizeNames : TextMap();

    const std::optional<qint64> stock = tryParseInt(stockText);
    if (_kind == Kind::Edit) {
        if (stock) // a text that is no whole number keeps the stored stock
            c.stock = *stock;
        // Starting from the stored product keeps what the form does not set, such as its id and
        // low-stock threshold.
        return _original.copyWith(c);
    }
    c.stock = stock.value_or(0);
    Product fresh;
    fresh.id = productIdAt(epochMicros);
    // Set on the new product directly, as the threshold is not among the changes shared with
    // editing. An unreadable text falls back to 5, the figure forAdd prefills.
    fresh.lowStockThreshold = tryParseInt(lowStockText).value_or(5);
    return fresh.copyWith(c);
}

} // namespace core
