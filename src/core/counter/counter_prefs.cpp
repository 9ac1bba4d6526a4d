#include "core/counter/counter_prefs.h"

#include "core/counter/device_settings.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"

namespace core {

QStringList splitWorkers(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(u','))
        if (const QString t = part.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

CounterPrefs CounterPrefs::read(const base::Prefs &p)
{
    CounterPrefs c;
    c.pointValue = devicePrefs::pointValue.read(p);
    c.autoPrint = devicePrefs::autoPrint.read(p);
    c.printTwoCopies = devicePrefs::printTwoCopies.read(p);
    c.useTableOrders = p.getBool(QStringLiteral("use_table_orders"));
    c.useHoldBills = p.getBool(QStringLiteral("use_hold_bills"));
    c.holdKind = p.getString(QStringLiteral("hold_kind"), c.holdKind);
    c.holdA5Style = p.getString(QStringLiteral("hold_a5_style"), c.holdA5Style);
    c.holdTerms = p.getString(QStringLiteral("hold_terms"));
    c.carWashMode = p.getBool(QStringLiteral("carwash_mode"));
    c.carWashWorkers = splitWorkers(p.getString(QStringLiteral("carwash_workers")));
    c.carWashCommission = p.getDouble(QStringLiteral("carwash_commission"));
    c.printerSize = devicePrefs::printerSize.read(p);
    c.shopName = p.getString(QStringLiteral("shop_name"), c.shopName);
    c.shopAddress = p.getString(QStringLiteral("shop_address"));
    c.shopPhone = p.getString(QStringLiteral("shop_phone"));
    c.shopLogoPath = p.getStringOpt(QStringLiteral("shop_logo_path"));
    c.shopQrPath = p.getStringOpt(QStringLiteral("shop_qr_path"));
    c.notificationSound = devicePrefs::notificationSound.read(p);
    c.customerDisplayOn = p.getBool(QStringLiteral("customer_display_on"));
    c.displayKey = p.getString(QStringLiteral("display_key"));
    return c;
}

QString newDisplayKey(const base::Clock &clock, base::Random &random)
{
    return u'd' + QString::number(clock.nowMs()) + QString::number(random.bounded(9999));
}

} // namespace core
