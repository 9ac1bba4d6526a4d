/*
 * Declares the counter's stored keys and gathers them, with keys from the device and shop areas,
 * into one CounterPrefs. Each key pairs a stored name with a function that turns the stored JSON,
 * or its absence, into a typed value and one that turns the value back. CounterPrefs::read goes
 * through those keys, so defaults are settled there and the caller gets plain values. The per-shop
 * families are not part of that read, because they need a shop id to complete their names.
 */
#include "core/counter/counter_prefs.h"

#include "core/counter/device_settings.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/shop/shop_prefs.h"

namespace core {

namespace {

WholeUnits wholeUnitsOr0(const std::optional<base::Json> &stored)
{
    return WholeUnits::fromDouble(base::doubleOr0(stored));
}

// Goes through a double like the reader above, so the preference stays a number in the store and
// not a formatted money text.
base::Json wholeUnitsJson(const WholeUnits &value)
{
    return base::doubleJson(value.toDouble());
}

} // namespace

namespace counterPrefs {

const base::PrefKey<bool> useTableOrders{QLatin1String("use_table_orders"), base::boolOr<false>, base::boolJson};
const base::PrefKey<bool> useHoldBills{QLatin1String("use_hold_bills"), base::boolOr<false>, base::boolJson};
// The fallback text here is repeated as the initial value of the field in CounterPrefs; change
// both together, and the same for hold_a5_style below.
const base::PrefKey<QString> holdKind{QLatin1String("hold_kind"),
        [](const std::optional<base::Json> &stored) { return base::prefText(stored).value_or(QStringLiteral("repair")); },
        base::textJson};
const base::PrefKey<QString> holdA5Style{QLatin1String("hold_a5_style"),
        [](const std::optional<base::Json> &stored) { return base::prefText(stored).value_or(QStringLiteral("classic")); },
        base::textJson};
const base::PrefKey<QString> holdTerms{QLatin1String("hold_terms"), base::textOrEmpty, base::textJson};
const base::PrefKey<bool> carWashMode{QLatin1String("carwash_mode"), base::boolOr<false>, base::boolJson};
const base::PrefKey<QString> carWashWorkers{QLatin1String("carwash_workers"), base::textOrEmpty, base::textJson};
const base::PrefKey<WholeUnits> carWashCommission{QLatin1String("carwash_commission"), wholeUnitsOr0, wholeUnitsJson};
const base::PrefKey<bool> customerDisplayOn{QLatin1String("customer_display_on"), base::boolOr<false>, base::boolJson};
const base::PrefKey<QString> displayKey{QLatin1String("display_key"), base::textOrEmpty, base::textJson};
const base::PrefFamily<QString> activeCashier{QLatin1String("active_cashier_"), base::textOrEmpty, base::textJson};
const base::PrefFamily<bool> localOrders{QLatin1String("use_local_orders_"), base::boolOr<false>, base::boolJson};

} // namespace counterPrefs

QStringList splitWorkers(const QString &text)
{
    QStringList out;
    // Trimming comes before the empty test, so a part of spaces is dropped too: "A, ,B," gives "A"
    // and "B". Order and repeated names are kept.
    for (const QString &part : text.split(u','))
        if (const QString t = part.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

// Assigns every field, so after a read the defaults in force are those of the keys; the initial
// values in the struct show only in a CounterPrefs that was built without reading.
CounterPrefs CounterPrefs::read(const base::Prefs &p)
{
    CounterPrefs c;
    c.pointValue = devicePrefs::pointValue.read(p);
    c.autoPrint = devicePrefs::autoPrint.read(p);
    c.printTwoCopies = devicePrefs::printTwoCopies.read(p);
    c.useTableOrders = counterPrefs::useTableOrders.read(p);
    c.useHoldBills = counterPrefs::useHoldBills.read(p);
    c.holdKind = counterPrefs::holdKind.read(p);
    c.holdA5Style = counterPrefs::holdA5Style.read(p);
    c.holdTerms = counterPrefs::holdTerms.read(p);
    c.carWashMode = counterPrefs::carWashMode.read(p);
    c.carWashWorkers = splitWorkers(counterPrefs::carWashWorkers.read(p));
    c.carWashCommission = counterPrefs::carWashCommission.read(p);
    c.printerSize = devicePrefs::printerSize.read(p);
    c.shopName = shopPrefs::shopName.read(p);
    // A missing address or phone becomes an empty text here, while the logo and QR paths below
    // stay optional, so their absence remains visible to the caller.
    c.shopAddress = shopPrefs::shopAddress.read(p).value_or(QString());
    c.shopPhone = shopPrefs::shopPhone.read(p).value_or(QString());
    c.shopLogoPath = shopPrefs::shopLogoPath.read(p);
    c.shopQrPath = shopPrefs::shopQrPath.read(p);
    c.notificationSound = devicePrefs::notificationSound.read(p);
    c.customerDisplayOn = counterPrefs::customerDisplayOn.read(p);
    c.displayKey = counterPrefs::displayKey.read(p);
    return c;
}

QString newDisplayKey(const base::Clock &clock, base::Random &random)
{
    // The random number is not padded, so the key's length varies: 1700000000000 ms and 42 give
    // "d170000000000042". Nothing is stored here; a caller that wants to keep the key must write
    // it to the displayKey preference.
    return u'd' + QString::number(clock.nowMs()) + QString::number(random.bounded(9999));
}

} // namespace core
