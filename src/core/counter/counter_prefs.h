#pragma once

// The device preferences the counter reads when it opens, with their defaults, and the
// customer display key a device keeps for as long as its preference exists. Value type.
// The counter's own keys are declared once here (counterPrefs); the others come from their
// areas (devicePrefs, shopPrefs).

#include "base/pref_key.h"
#include "core/money/whole_units.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace core {

namespace counterPrefs {
extern const base::PrefKey<bool> useTableOrders; // "use_table_orders", false
extern const base::PrefKey<bool> useHoldBills; // "use_hold_bills", false
extern const base::PrefKey<QString> holdKind; // "hold_kind", "repair"
extern const base::PrefKey<QString> holdA5Style; // "hold_a5_style", "classic"
extern const base::PrefKey<QString> holdTerms; // "hold_terms", empty
extern const base::PrefKey<bool> carWashMode; // "carwash_mode", false
extern const base::PrefKey<QString> carWashWorkers; // "carwash_workers", a comma list, empty
// "carwash_commission", 0: a number, read as whole units of the shop's currency
extern const base::PrefKey<WholeUnits> carWashCommission;
extern const base::PrefKey<bool> customerDisplayOn; // "customer_display_on", false
extern const base::PrefKey<QString> displayKey; // "display_key", empty
// Per shop, by its id: the cashier switched in by PIN ("active_cashier_<shop>", empty: the
// signed-in account) and whether the shop keeps its orders on this device
// ("use_local_orders_<shop>", false).
extern const base::PrefFamily<QString> activeCashier;
extern const base::PrefFamily<bool> localOrders;
} // namespace counterPrefs

struct CounterPrefs
{
    double pointValue = 100;
    bool autoPrint = false;
    bool printTwoCopies = false;
    bool useTableOrders = false;
    bool useHoldBills = false;
    QString holdKind = QStringLiteral("repair");
    QString holdA5Style = QStringLiteral("classic");
    QString holdTerms;
    bool carWashMode = false;
    QStringList carWashWorkers;
    WholeUnits carWashCommission; // per bill that names its washer
    QString printerSize = QStringLiteral("80mm");
    QString shopName = QStringLiteral("Vexlo Plondi");
    QString shopAddress;
    QString shopPhone;
    std::optional<QString> shopLogoPath;
    std::optional<QString> shopQrPath;
    QString notificationSound = QStringLiteral("bell.mp3");
    bool customerDisplayOn = false;
    QString displayKey;

    static CounterPrefs read(const base::Prefs &prefs);
};

// A comma list: parts trimmed, empty parts dropped.
QStringList splitWorkers(const QString &text);

// "d" + epoch ms + a number 0..9998, the number from `random` (the secure source in the
// product: the display link must not be guessable from the time).
QString newDisplayKey(const base::Clock &clock, base::Random &random);

} // namespace core
