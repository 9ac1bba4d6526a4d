/*
 * Works out new price fields for a product when the base currency becomes baht, or when a foreign
 * rate changes. Both paths reduce the change to one factor and scale the secondary prices,
 * variants and units by it, so these keep their proportion to the main price. The product passed
 * in is not altered; the caller gets a patch to merge. BahtConvertPlan::of takes its sample prices
 * from productToBahtBase itself, so the preview and the written prices follow the same rules.
 */
#include "core/money/baht_convert_plan.h"

#include "base/money.h"
#include "core/common/field_reader.h"
#include "core/money/unit_cost.h"

#include <algorithm>

namespace core {

namespace {

// A number field; anything else, missing included, counts as 0.
double d(const base::Json &map, std::string_view key)
{
    if (!map.is_object())
        return 0;
    const auto it = map.find(key);
    return (it != map.end() && it->is_number()) ? it->get<double>() : 0.0;
}

double baht(double x)
{
    // Not-a-number fails this test as well and becomes 0.
    return x > 0 ? base::roundHalfAway(x, 0) : 0.0;
}

// A price worked out in baht, as the money it becomes: whole baht, none below zero.
base::Money bahtMoney(double x)
{
    return base::Money::fromDouble(baht(x), QStringLiteral("THB"));
}

// Returns the whole list, in order, with only the positive prices replaced; an entry's other keys
// and its missing or zero prices stay as they were. Rounding to whole units serves both callers,
// one producing baht and the other kip.
base::Json convertPrices(const base::Json &list, double factor)
{
    base::Json out = base::Json::array();
    for (const base::Json &e : list) {
        if (!e.is_object()) {
            out.push_back(e);
            continue;
        }
        base::Json copy = e;
        for (const char *key : {"price", "wholesale"}) {
            const double v = d(e, key);
            if (v > 0)
                copy[key] = base::jReal(base::roundHalfAway(v * factor, 0));
        }
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace

bool isBahtPriced(const base::Json &product)
{
    if (!product.is_object())
        return false;
    const auto ccy = product.find("priceCurrency");
    return ccy != product.end() && ccy->is_string() && ccy->get_ref<const std::string &>() == "THB"
            && d(product, "priceForeign") > 0;
}

std::optional<base::Json> productToBahtBase(const base::Json &product, bool convertKip, double rate)
{
    double factor = rate != 0 ? 1.0 / rate : 0.0;
    base::Money bahtPrice;
    UnitCost bahtCost;
    const UnitCost kipCost(d(product, "cost"));
    // A kip cost divided into baht, to the satang: a rate per piece, not rounded to the baht.
    const auto convertedCost = [&] {
        // Reads `factor` when called, not where it is defined, so a product's own rate must be set
        // before the call. At 700 kip per baht, a cost of 35,250 gives 50.36.
        return UnitCost(std::max(0.0, base::roundHalfAway(kipCost.perUnit() * factor, 2)));
    };
    if (isBahtPriced(product)) {
        // The product's two prices outrank the shop rate: priceForeign 100 against priceM 70,000
        // gives 1/700, so a priceS of 35,000 becomes 50 whatever `rate` says.
        if (d(product, "priceM") > 0)
            factor = d(product, "priceForeign") / d(product, "priceM"); // the product's own rate
        else if (rate <= 0)
            factor = 0;
        bahtPrice = bahtMoney(d(product, "priceForeign"));
        const UnitCost ownBahtCost(d(product, "costForeign"));
        bahtCost = ownBahtCost.isPositive() ? ownBahtCost : convertedCost();
    } else {
        if (!convertKip || rate <= 0)
            return std::nullopt;
        bahtPrice = bahtMoney(d(product, "priceM") * factor);
        bahtCost = convertedCost();
    }

    base::Json out = base::Json::object();
    out["priceM"] = base::jReal(bahtPrice.toDouble());
    out["cost"] = base::jReal(bahtCost.perUnit());
    for (const char *key : {"priceS", "priceL", "wholesalePrice"}) {
        const double v = d(product, key);
        if (v > 0)
            out[key] = base::jReal(baht(v * factor));
    }
    for (const char *key : {"variants", "units"}) {
        const auto it = product.find(key);
        if (it != product.end() && it->is_array() && !it->empty())
            out[key] = convertPrices(*it, factor);
    }
    // After the merge, "LAK" marks a price in the base currency: isBahtPriced turns false and
    // repriceForeign skips the product. A second conversion with `convertKip` on would therefore
    // divide the new baht prices again.
    out["priceCurrency"] = "LAK";
    out["priceForeign"] = base::jReal(0);
    out["costForeign"] = base::jReal(0);
    return out;
}

std::optional<base::Json> repriceForeign(const base::Json &product, const std::map<QString, double> &rates)
{
    if (!product.is_object())
        return std::nullopt;
    QString code = QStringLiteral("LAK");
    if (const auto it = product.find("priceCurrency"); it != product.end() && it->is_string())
        code = QString::fromStdString(it->get<std::string>());
    if (code == u"LAK")
        return std::nullopt;
    const auto rateIt = rates.find(code);
    const double rate = rateIt == rates.end() ? 0.0 : rateIt->second;
    const double foreign = d(product, "priceForeign");
    // Written as negated comparisons so that not-a-number is refused along with zero and
    // negatives.
    if (!(rate > 0) || !(foreign > 0))
        return std::nullopt;

    base::Json out = base::Json::object();
    const base::Money kipPrice = base::Money::fromDouble(foreign * rate, QStringLiteral("LAK"));
    const double old = d(product, "priceM");
    // When priceM already matches, the secondary prices are left alone too, so repeating the call
    // at the same rate adds no further rounding.
    if (kipPrice.toDouble() != old) {
        out["priceM"] = base::jReal(kipPrice.toDouble());
        if (old > 0) {
            // With 100 baht at 700, an old priceM of 68,000 becomes 70,000, and a priceS of 34,000
            // follows to 35,000. An old price of 0 gives no factor, so then priceM changes alone.
            const double factor = kipPrice.toDouble() / old;
            for (const char *key : {"priceS", "priceL", "wholesalePrice"}) {
                const double v = d(product, key);
                if (v > 0)
                    out[key] = base::jReal(base::roundHalfAway(v * factor, 0));
            }
            for (const char *key : {"variants", "units"}) {
                const auto it = product.find(key);
                if (it != product.end() && it->is_array() && !it->empty())
                    out[key] = convertPrices(*it, factor);
            }
        }
    }
    // Checked apart from the price, since the cost can be out of date while priceM is right.
    if (const UnitCost foreignCost(d(product, "costForeign")); foreignCost.isPositive()) {
        const UnitCost kipCost(base::roundHalfAway(foreignCost.perUnit() * rate, 0));
        if (kipCost != UnitCost(d(product, "cost")))
            out["cost"] = base::jReal(kipCost.perUnit());
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

BahtConvertPlan BahtConvertPlan::of(const QList<base::Json> &products, bool convertKip, double rate)
{
    BahtConvertPlan plan;
    int kipLike = 0;
    for (const base::Json &p : products) {
        if (!p.is_object())
            continue;
        const auto ingredient = p.find("isIngredient");
        if (ingredient != p.end() && ingredient->is_boolean() && ingredient->get<bool>())
            continue;
        const double old = d(p, "priceM");
        const base::Money oldKip = base::Money::fromDouble(old, QStringLiteral("LAK"));
        // Counted before converting, so the totals and looksKip do not depend on `convertKip` or
        // `rate`.
        if (isBahtPriced(p)) {
            ++plan.bahtPriced;
        } else if (old > 0) {
            ++plan.kipPriced;
            if (old >= 1000)
                ++kipLike;
        }
        const auto converted = productToBahtBase(p, convertKip, rate);
        if (converted && old > 0 && plan.samples.size() < 5) {
            const auto name = p.find("name");
            plan.samples.append(
                    {name != p.end() && !name->is_null() ? FieldReader::textOf(*name) : QString(),
                            oldKip, bahtMoney(d(*converted, "priceM"))});
        }
    }
    // Doubling avoids integer division: of 3 kip prices, 2 at 1000 or more pass (4 >= 3) and 1
    // does not (2 >= 3). Without the first test, a shop with no kip prices would pass as 0 >= 0.
    plan.looksKip = plan.kipPriced >= 1 && 2 * kipLike >= plan.kipPriced;
    return plan;
}

} // namespace core
