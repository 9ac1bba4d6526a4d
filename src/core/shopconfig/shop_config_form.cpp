/*
 * Holds the shop configuration page's values, largely as editable text and flags, and moves them
 * between the device preferences and the shop's document. applyPrefs fills the form from the
 * device and applyDocument lays a document over it; since many fields missing from the document
 * keep their current value, the preferences have to be applied first to serve as fallback.
 * savePrefs and mergeMap write the form out through the same parsing and checking helpers, and
 * snap flattens its fields into one text. Exchange rates are held by position, in the order
 * rateCodes gives.
 */
#include "core/shopconfig/shop_config_form.h"

#include "base/prefs.h"
#include "core/catalogue/categories/category_list.h"
#include "core/common/field_reader.h"
#include "core/common/num_input.h"
#include "core/counter/counter_config.h"
#include "core/counter/counter_prefs.h"
#include "core/money/currency_prefs.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "core/shop/shop_location.h"
#include "core/shop/shop_prefs.h"
#include "core/tables/table_prefs.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace core {

namespace {

const QString kDefaultUnit = QStringLiteral("ໂຕະ");

// The fewest digits that still read back as the same double, so 0.1 gives "0.1" and not a long
// tail.
QString shortestNumber(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A rate field: a whole rate without groups, else its shortest decimals; "0" for none.
QString rateFieldText(double rate)
{
    // Written as a negation so that NaN also ends up as "0".
    if (!(rate > 0))
        return QStringLiteral("0");
    // Below 1e15 a whole double is exact and fits qint64, so 700.0 shows as "700" without an
    // exponent; 21.5 goes on to the shortest form.
    if (rate == std::floor(rate) && rate < 1e15)
        return QString::number(qint64(rate));
    return shortestNumber(rate);
}

// A commission field: the money a stored figure stands for, whole and grouped; empty for none,
// and for a figure no amount of money can be (the field then starts empty and is typed anew).
QString commissionFieldText(WholeUnits figure, const QString &currency)
{
    try {
        const base::Money commission = figure.in(currency);
        // Zero and negative commissions both show as an empty field.
        return commission.isPositive() ? commission.format() : QString();
    } catch (const base::MoneyOverflow &) {
        return {};
    }
}

// The number behind a typed field, with its grouping removed: "1,250" gives 1250. Blank or
// unreadable text gives 0, so a bad entry is saved as zero instead of stopping the save.
double parsedField(const QString &text)
{
    return tryParseDouble(stripThousands(text.trimmed())).value_or(0);
}

QString pictureText(const std::optional<QString> &v)
{
    return v.value_or(QString());
}

// Whether a picture can go into the shop's document: embedded data or a web address can be opened
// elsewhere, while a file path means something on this device alone.
bool sharedPicture(const std::optional<QString> &v)
{
    return v && (v->startsWith(u"data:") || v->startsWith(u"http"));
}

QString flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Text that is not a valid Lao QR becomes empty, so neither the preferences nor the document
// receives a payment code that fails the check.
QString validEmv(const QString &text)
{
    const QString trimmed = text.trimmed();
    return laoQrIsValid(trimmed) ? trimmed : QString();
}

QString unitOrDefault(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? kDefaultUnit : trimmed;
}

} // namespace

ShopConfigForm::ShopConfigForm()
    : categories(defaultCategories())
{ }

// This order is a contract: rates, the key arrays in applyPrefs and savePrefs, and docRates in
// readDocument are all matched to it by index. Reordering one of them alone would put a rate under
// the wrong currency.
const std::array<QString, 3> &ShopConfigForm::rateCodes()
{
    static const std::array<QString, 3> codes{QStringLiteral("THB"), QStringLiteral("USD"), QStringLiteral("CNY")};
    return codes;
}

void ShopConfigForm::applyPrefs(const base::Prefs &prefs)
{
    shopName = shopPrefs::shopName.read(prefs);
    shopAddress = shopPrefs::shopAddress.read(prefs).value_or(QString());
    shopPhone = shopPrefs::shopPhone.read(prefs).value_or(QString());
    logo = shopPrefs::shopLogoPath.read(prefs);
    qr = shopPrefs::shopQrPath.read(prefs);
    paymentEmv = shopPrefs::paymentEmv.read(prefs);
    const TablePlan plan = readTablePlan(prefs);
    unitLabel = plan.unitLabel;
    tableNumbers = plan.tableNumbers;
    zones = plan.zones;
    multiCurrency = currencyPrefs::multiCurrency.read(prefs);
    baseCurrency = currencyPrefs::baseCurrency.read(prefs);
    agriMode = shopPrefs::agriMode.read(prefs);
    useTableOrders = counterPrefs::useTableOrders.read(prefs);
    useHoldBills = counterPrefs::useHoldBills.read(prefs);
    carWashMode = counterPrefs::carWashMode.read(prefs);
    holdKind = counterPrefs::holdKind.read(prefs);
    holdA5Style = counterPrefs::holdA5Style.read(prefs);
    holdTerms = counterPrefs::holdTerms.read(prefs);
    carWashWorkers = counterPrefs::carWashWorkers.read(prefs);
    // Needs baseCurrency, so it has to stay below the line that reads it.
    carWashCommission = commissionFieldText(counterPrefs::carWashCommission.read(prefs), baseCurrency);
    const std::array<const base::PrefKey<double> *, 3> keys{&currencyPrefs::rateThb, &currencyPrefs::rateUsd, &currencyPrefs::rateCny};
    for (size_t i = 0; i < keys.size(); ++i)
        rates[i] = rateFieldText(keys[i]->read(prefs));
}

// Works on a copy, so when a field of the wrong kind makes readDocument throw, the form keeps all
// its earlier values and is not left half filled.
void ShopConfigForm::applyDocument(const base::Json &doc)
{
    ShopConfigForm next = *this;
    next.readDocument(doc);
    *this = std::move(next);
}

// Lays the document over the current values. A field missing from it is treated in one of two
// ways: texts, pictures, rates and the optional settings keep what the form had, while
// baseCurrency, geofence, webOrdersOpen, allowCod and the stations are set anew each time.
void ShopConfigForm::readDocument(const base::Json &doc)
{
    // A document that is not a map changes nothing at all.
    if (!doc.is_object())
        return;
    const FieldReader r(doc);
    const CounterConfig c = CounterConfig::read(doc);
    const std::optional<double> lat = r.optReal("shopLat");
    const std::optional<double> lng = r.optReal("shopLng");
    const std::optional<qint64> geoRadius
            = r.has("geoRadius") ? std::optional<qint64>(r.integer("geoRadius")) : std::nullopt;
    const base::Json *stationList = r.find("stations");
    if (stationList && !stationList->is_array())
        FieldReader::fail("stations", "list", stationList);
    const base::Json *rateMap = r.find("exchangeRates");
    if (rateMap && !rateMap->is_object())
        FieldReader::fail("exchangeRates", "map", rateMap);

    // An empty value in the document never blanks a field, so a name read from the preferences
    // survives a document without one.
    auto replaceText = [](QString &field, const QString &value) {
        if (!value.isEmpty())
            field = value;
    };
    replaceText(shopName, c.shopName);
    replaceText(shopAddress, c.shopAddress);
    replaceText(shopPhone, c.shopPhone);
    if (!c.logo.isEmpty())
        logo = c.logo;
    if (!c.qr.isEmpty())
        qr = c.qr;
    replaceText(paymentEmv, c.paymentEmvText);
    // The raw field is tested because a missing or blank label has to keep the form's own,
    // whatever c.unitLabel then holds.
    if (const base::Json *v = r.find("unitLabel"); v && !FieldReader::textOf(*v).trimmed().isEmpty())
        unitLabel = c.unitLabel;
    replaceText(tableNumbers, c.tableNumbers);
    // The zones are built from a copy carrying the label and table numbers just settled above, so
    // a document that lacks them still gets zones that agree with the form. This must follow those
    // two assignments.
    base::Json zoneDoc = doc;
    zoneDoc["unitLabel"] = base::toStd(unitLabel);
    zoneDoc["tableNumbers"] = base::toStd(tableNumbers);
    zones = zonesFromConfig(zoneDoc);
    if (c.multiCurrency)
        multiCurrency = *c.multiCurrency;
    if (doc.contains("agriMode"))
        agriMode = c.agriMode;
    if (c.useTableOrders)
        useTableOrders = *c.useTableOrders;
    if (c.useHoldBills)
        useHoldBills = *c.useHoldBills;
    if (c.carWashMode)
        carWashMode = *c.carWashMode;
    // Anything but the exact text "THB", a missing field included, selects LAK, even if the
    // preferences had said otherwise. The commission further down is formatted in this currency,
    // so it has to be settled first.
    const QString base = r.anyText("baseCurrency");
    baseCurrency = base == u"THB" ? QStringLiteral("THB") : QStringLiteral("LAK");
    allowNegativeStock = c.allowNegativeStock;
    holdKind = c.holdKind.value_or(holdKind);
    holdA5Style = c.holdA5Style.value_or(holdA5Style);
    holdTerms = c.holdTerms.value_or(holdTerms);
    if (const base::Json *v = r.find("menuView"); v && v->is_string())
        menuView = base::toQ(v->get<std::string>());
    if (const base::Json *v = r.find("carWashWorkers"); v && v->is_string())
        carWashWorkers = base::toQ(v->get<std::string>());
    // Missing means open, but a present value has to be exactly true: a text "true" or a 1 closes
    // web orders. allowCod follows the same rule.
    webOrdersOpen = !r.has("webOrdersOpen") || r.isExactlyTrue("webOrdersOpen");
    allowCod = !r.has("allowCOD") || r.isExactlyTrue("allowCOD");
    if (c.carWashCommission)
        carWashCommission = commissionFieldText(*c.carWashCommission, baseCurrency);
    const std::array<std::optional<double>, 3> docRates{c.rateThb, c.rateUsd, c.rateCny};
    for (size_t i = 0; i < docRates.size(); ++i) {
        // A zero rate counts as not set and leaves the field alone: with 700 in the form, a
        // document rate of 0 keeps 700.
        if (docRates[i] && *docRates[i] > 0)
            rates[i] = rateFieldText(*docRates[i]);
    }
    geofence = r.isExactlyTrue("geofence");
    // One coordinate without the other is ignored, and the location stays as it was.
    if (lat && lng)
        location = shortestNumber(*lat) + QLatin1Char(',') + shortestNumber(*lng);
    if (geoRadius)
        radius = groupThousands(QString::number(*geoRadius));
    // The list is replaced, not merged: a document without stations leaves none, and entries that
    // are not maps are dropped.
    stations.clear();
    if (stationList) {
        for (const base::Json &s : *stationList) {
            if (s.is_object())
                stations << s;
        }
    }
    if (c.categories)
        categories = *c.categories;
}

// One text that changes when a field listed here changes. A new form field has to be added to the
// list to take part.
QString ShopConfigForm::snap() const
{
    QStringList parts{shopName, shopAddress, shopPhone, pictureText(logo), pictureText(qr), paymentEmv,
            unitLabel, tableNumbers, zonesToJson(zones), flagText(multiCurrency), baseCurrency,
            flagText(agriMode), flagText(useTableOrders), flagText(useHoldBills), flagText(allowNegativeStock),
            holdKind, holdA5Style, holdTerms, flagText(webOrdersOpen), flagText(allowCod), menuView,
            flagText(carWashMode), carWashWorkers, carWashCommission, flagText(geofence), location, radius};
    for (const QString &rate : rates)
        parts << rate;
    for (const base::Json &s : stations) {
        QStringList cats;
        if (const base::Json *list = FieldReader(s).find("categories"); list && list->is_array()) {
            for (const base::Json &c : *list)
                cats << FieldReader::textOf(c);
        }
        // A station takes part through its name and categories alone, as in "Bar:Beer,Wine"; a
        // change to another of its fields does not show.
        parts << FieldReader(s).anyText("name") + QLatin1Char(':') + cats.join(QLatin1Char(','));
    }
    // The separator is a control character that ordinary typing does not produce, so "ab" next to
    // "c" stays distinct from "a" next to "bc".
    return parts.join(QChar(0x0001));
}

void ShopConfigForm::savePrefs(base::Prefs &prefs)
{
    shopPrefs::shopName.write(prefs, shopName);
    shopPrefs::shopAddress.write(prefs, shopAddress);
    shopPrefs::shopPhone.write(prefs, shopPhone);
    // Without a picture the stored path is left as it is, not cleared.
    if (logo)
        shopPrefs::shopLogoPath.write(prefs, *logo);
    if (qr)
        shopPrefs::shopQrPath.write(prefs, *qr);
    shopPrefs::paymentEmv.write(prefs, validEmv(paymentEmv));
    tablePrefs::unitLabel.write(prefs, unitOrDefault(unitLabel));
    tablePrefs::tableNumbers.write(prefs, tableNumbers.trimmed());
    tablePrefs::zonesText.write(prefs, zonesToJson(zones));
    // Several currencies are offered with kip as the base alone. The form's own flag is switched
    // off too, so it agrees with what was saved.
    if (baseCurrency != u"LAK")
        multiCurrency = false;
    currencyPrefs::multiCurrency.write(prefs, multiCurrency);
    currencyPrefs::baseCurrency.write(prefs, baseCurrency);
    shopPrefs::agriMode.write(prefs, agriMode);
    counterPrefs::useTableOrders.write(prefs, useTableOrders);
    counterPrefs::useHoldBills.write(prefs, useHoldBills);
    counterPrefs::holdKind.write(prefs, holdKind);
    counterPrefs::holdA5Style.write(prefs, holdA5Style);
    counterPrefs::holdTerms.write(prefs, holdTerms.trimmed());
    counterPrefs::carWashMode.write(prefs, carWashMode);
    counterPrefs::carWashWorkers.write(prefs, carWashWorkers.trimmed());
    counterPrefs::carWashCommission.write(prefs, WholeUnits::fromDouble(parsedField(carWashCommission)));
    const std::array<const base::PrefKey<double> *, 3> keys{&currencyPrefs::rateThb, &currencyPrefs::rateUsd, &currencyPrefs::rateCny};
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i]->write(prefs, parsedField(rates[i]));
}

// Builds the fields to merge into the shop's document and leaves the form unchanged. A key left
// out differs from one written empty: blank name, address and phone are omitted, while blank table
// numbers and hold terms are written as empty text.
base::Json ShopConfigForm::mergeMap(std::optional<qint64> bahtSinceMs) const
{
    base::Json m = base::Json::object();
    auto putTrimmed = [&m](const char *key, const QString &text) {
        if (!text.trimmed().isEmpty())
            m[key] = base::toStd(text.trimmed());
    };
    putTrimmed("shopName", shopName);
    putTrimmed("shopAddress", shopAddress);
    putTrimmed("shopPhone", shopPhone);
    if (sharedPicture(logo))
        m["logo"] = base::toStd(*logo);
    if (sharedPicture(qr))
        m["qr"] = base::toStd(*qr);
    m["paymentEmv"] = base::toStd(validEmv(paymentEmv));
    m["unitLabel"] = base::toStd(unitOrDefault(unitLabel));
    m["tableNumbers"] = base::toStd(tableNumbers.trimmed());
    m["tableZones"] = zonesToJsonValue(zones);
    // The same rule as in savePrefs, applied to the written value because this method cannot
    // change the form.
    m["multiCurrency"] = baseCurrency == u"LAK" && multiCurrency;
    m["baseCurrency"] = base::toStd(baseCurrency);
    // Written when the caller passes a time and the base is baht; with a kip base the time is
    // dropped.
    if (bahtSinceMs && baseCurrency == u"THB")
        m["baseCcySince"] = *bahtSinceMs;
    m["agriMode"] = agriMode;
    m["useTableOrders"] = useTableOrders;
    m["useHoldBills"] = useHoldBills;
    m["allowNegativeStock"] = allowNegativeStock;
    m["holdKind"] = base::toStd(holdKind);
    m["holdA5Style"] = base::toStd(holdA5Style);
    m["holdTerms"] = base::toStd(holdTerms.trimmed());
    m["webOrdersOpen"] = webOrdersOpen;
    m["allowCOD"] = allowCod;
    m["menuView"] = base::toStd(menuView);
    m["carWashMode"] = carWashMode;
    m["carWashWorkers"] = base::toStd(carWashWorkers.trimmed());
    m["carWashCommission"] = parsedField(carWashCommission);
    base::Json rateMap = base::Json::object();
    // A blank rate is written as 0, which readDocument takes as not set when it reads the map
    // back.
    for (size_t i = 0; i < rates.size(); ++i)
        rateMap[base::toStd(rateCodes()[i])] = parsedField(rates[i]);
    m["exchangeRates"] = rateMap;
    m["geofence"] = geofence;
    if (geofence) {
        // With the geofence on but no pair found in the text, shopLat and shopLng are left out of
        // the map.
        if (const std::optional<CoordinateText> pair = coordinatesIn(location)) {
            m["shopLat"] = tryParseDouble(pair->lat).value_or(0);
            m["shopLng"] = tryParseDouble(pair->lng).value_or(0);
        }
        m["geoRadius"] = tryParseInt(radius.trimmed()).value_or(150);
    }
    base::Json stationList = base::Json::array();
    for (const base::Json &s : stations)
        stationList.push_back(s);
    m["stations"] = stationList;
    return m;
}

std::map<QString, double> ShopConfigForm::rateMap() const
{
    std::map<QString, double> out;
    for (size_t i = 0; i < rates.size(); ++i)
        out[rateCodes()[i]] = parsedField(rates[i]);
    return out;
}

// Takes over the zone list and keeps the single label and table numbers in step with it. They come
// from the first plain zone, or from the first zone when none is plain: with a special zone A
// before a plain zone B, B is used. An empty list leaves both as they were.
void ShopConfigForm::setZones(const QList<TableZone> &list)
{
    zones = list;
    if (list.isEmpty())
        return;
    const TableZone *first = &list.first();
    for (const TableZone &z : list) {
        if (z.plain) {
            first = &z;
            break;
        }
    }
    unitLabel = first->name;
    tableNumbers = first->numbers;
}

} // namespace core
