/*
 * Reads a shop's configuration JSON into a CounterConfig, field by field, and offers helpers for
 * comparing, selecting and serialising the category tabs. The small readers share entry, which
 * gives null for a missing key and for a configuration that isn't an object, so both read as
 * absent. They differ in what absence means: trimmed texts become empty and plain flags false,
 * while optional fields stay unset, which lets a caller tell "not configured" from "off".
 */
#include "core/counter/counter_config.h"

#include "base/log.h"
#include "core/common/field_reader.h"
#include "core/counter/counter_prefs.h"

#include <nlohmann/json.hpp>

namespace core {

namespace {

const base::Json *entry(const base::Json &config, const char *key)
{
    if (!config.is_object())
        return nullptr;
    const auto it = config.find(key);
    // A key holding JSON null is still found and gives a valid pointer, so callers check the type
    // themselves.
    return it == config.end() ? nullptr : &*it;
}

QString trimmedText(const base::Json &config, const char *key)
{
    const base::Json *v = entry(config, key);
    if (!v || v->is_null())
        return {};
    return FieldReader::textOf(*v).trimmed();
}

bool isTrue(const base::Json &config, const char *key)
{
    const base::Json *v = entry(config, key);
    // Only a JSON true counts; the number 1 or the text "true" reads as false.
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<bool> presentFlag(const base::Json &config, const char *key)
{
    // Presence is judged by the key alone: a null or wrongly typed value gives false, not nullopt.
    if (!entry(config, key))
        return std::nullopt;
    return isTrue(config, key);
}

std::optional<QString> textEntry(const base::Json &config, const char *key)
{
    const base::Json *v = entry(config, key);
    // Unlike trimmedText, this converts nothing and trims nothing: a number leaves the field
    // unset, and an empty string is a present value.
    if (!v || !v->is_string())
        return std::nullopt;
    return base::toQ(v->get<std::string>());
}

} // namespace

CounterConfig CounterConfig::read(const base::Json &config)
{
    CounterConfig c;
    // Not categoriesFromShopDoc: a configuration without readable categories keeps the
    // counter's current ones instead of going back to the defaults.
    if (const base::Json *cats = entry(config, "categories"); cats && cats->is_array()) {
        QList<CategoryDef> list;
        for (const base::Json &m : *cats) {
            if (!m.is_object())
                continue;
            // One unreadable category is logged and skipped so that the others still load; other
            // kinds of exception leave read.
            try {
                CategoryDef def = CategoryDef::fromJson(m);
                if (!def.value().isEmpty())
                    list << std::move(def);
            } catch (const base::DecodeError &e) {
                base::logLine(QStringLiteral("counter: category skipped: ") + e.message());
            }
        }
        // An array whose entries were all rejected is treated like a missing one.
        if (!list.isEmpty())
            c.categories = std::move(list);
    }
    c.shopName = trimmedText(config, "shopName");
    c.shopAddress = trimmedText(config, "shopAddress");
    c.shopPhone = trimmedText(config, "shopPhone");
    c.logo = trimmedText(config, "logo");
    c.qr = trimmedText(config, "qr");
    c.sendPosToKitchen = isTrue(config, "sendPosToKitchen");
    c.agriMode = isTrue(config, "agriMode");
    c.allowNegativeStock = isTrue(config, "allowNegativeStock");
    c.useTableOrders = presentFlag(config, "useTableOrders");
    c.useHoldBills = presentFlag(config, "useHoldBills");
    c.holdKind = textEntry(config, "holdKind");
    c.holdA5Style = textEntry(config, "holdA5Style");
    c.holdTerms = textEntry(config, "holdTerms");
    c.carWashMode = presentFlag(config, "carWashMode");
    if (const auto workers = textEntry(config, "carWashWorkers"))
        c.carWashWorkers = splitWorkers(*workers);
    if (const base::Json *v = entry(config, "carWashCommission"); v && v->is_number())
        c.carWashCommission = WholeUnits::fromDouble(v->get<double>());
    c.paymentEmvText = trimmedText(config, "paymentEmv");
    // A blank label leaves unitLabel as CounterConfig initialises it.
    if (const QString label = trimmedText(config, "unitLabel"); !label.isEmpty())
        c.unitLabel = label;
    c.tableNumbers = trimmedText(config, "tableNumbers");
    if (const base::Json *v = entry(config, "stations"); v && v->is_array())
        c.stationsJson = QString::fromUtf8(base::dumpJson(*v));
    c.multiCurrency = presentFlag(config, "multiCurrency");
    if (const base::Json *rates = entry(config, "exchangeRates"); rates && rates->is_object()) {
        // Each rate stands alone: a missing or non-numeric one stays unset without affecting the
        // others.
        auto rate = [rates](const char *code) -> std::optional<double> {
            const auto it = rates->find(code);
            if (it == rates->end() || !it->is_number())
                return std::nullopt;
            return it->get<double>();
        };
        c.rateThb = rate("THB");
        c.rateUsd = rate("USD");
        c.rateCny = rate("CNY");
    }
    return c;
}

bool sameTabs(const QList<CategoryDef> &a, const QList<CategoryDef> &b)
{
    // Equal sizes make b[i] valid in the loop below. Order counts, so the same tabs rearranged
    // compare as different.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].value() != b[i].value() || a[i].label() != b[i].label()
                || a[i].icon() != b[i].icon())
            return false;
    return true;
}

int tabIndexAfter(int current, qsizetype newCount)
{
    // Tab 4 stays 4 among 5 tabs but becomes 0 among 3. With no tabs the result is also 0, which
    // is then not a valid index.
    return current >= 0 && current < newCount ? current : 0;
}

QString categoryLabelsJson(const QList<CategoryDef> &categories)
{
    base::Json list = base::Json::array();
    for (const CategoryDef &c : categories)
        list.push_back({{"value", base::toStd(c.value())}, {"label", base::toStd(c.label())}});
    return QString::fromUtf8(base::dumpJson(list));
}

} // namespace core
