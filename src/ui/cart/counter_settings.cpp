/*
 * Holds one counter's settings in memory and keeps them in step with two sources, the device's
 * preference store and the shop configuration. The preferences are read a turn of the event loop
 * after loadPrefs() is called; the configuration is applied in one pass by watchConfig() and again
 * on each change of "config". That pass settles the cashier first, then the permissions,
 * categories, header, switches, currency and tables, and ends by writing the preference mirrors
 * and emitting configApplied. The till's staff, and the money settings when they are passed in,
 * are references, so a pass changes them for their other holders too.
 */
#include "ui/cart/counter_settings.h"

#include "core/counter/counter_prefs.h"
#include "core/kitchen/kitchen_prefs.h"
#include "core/money/currency_prefs.h"
#include "core/tables/table_prefs.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/catalogue/categories/category_list.h"
#include "core/counter/cashier_switch.h"
#include "core/counter/counter_config.h"
#include "core/money/shop_config_currency.h"
#include "core/money/shop_currency.h"
#include "core/shop/shop_prefs.h"
#include "core/staff/till_staff.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

#include <QPointer>

namespace ui {

// Without a shared label cache or money settings, the references bind to this object's own
// members. Until a configuration is applied there are the default categories and a single table
// zone with no table numbers.
CounterSettings::CounterSettings(Services services, core::ShopUser user, QObject *parent)
    : QObject(parent)
    , _repo(services.repo)
    , _prefStore(services.prefs)
    , _clock(services.clock)
    , _random(services.random)
    , _staff(services.staff)
    , _writtenLabels(services.writtenLabels ? *services.writtenLabels : _ownLabels)
    , _finance(services.finance ? *services.finance : _ownFinance)
    , _user(std::move(user))
    , _categories(core::defaultCategories())
    , _tableZones{core::legacyZone(QStringLiteral("ໂຕະ"), QString())}
{ }

CounterSettings::~CounterSettings()
{
    dispose();
}

void CounterSettings::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    // Ends the "config" subscription, so no later change reaches applyShopConfig().
    QObject::disconnect(_configSub);
}

std::optional<core::CategoryDef> CounterSettings::catDef(const QString &key) const
{
    for (const core::CategoryDef &c : _categories)
        if (c.value() == key)
            return c;
    return std::nullopt;
}

// A product whose category is no longer in the list still gets a kind, because the category key
// itself is then passed as both arguments of the inference.
QString CounterSettings::kindOf(const core::Product &product) const
{
    if (const auto def = catDef(product.category))
        return def->effectiveKind();
    return core::inferCategoryKind(product.category, product.category);
}

QCoro::Task<> CounterSettings::loadPrefs()
{
    // The object may be destroyed while the coroutine is suspended. The guard has to be tested
    // before _disposed, which is a member and can't be read once the object is gone.
    QPointer<CounterSettings> self(this);
    co_await base::delay(_clock, 0); // the store hands the preferences over on the next turn
    if (!self || _disposed)
        co_return;
    core::clearShopPrefsIfOtherShop(_prefStore, _user.shopId); // invariant 2
    _p = core::CounterPrefs::read(_prefStore);
    if (_p.displayKey.isEmpty()) {
        // Written back at once, so that the next opening reads this key instead of drawing
        // another.
        _p.displayKey = core::newDisplayKey(_clock, _random);
        core::counterPrefs::displayKey.write(_prefStore, _p.displayKey);
    }
    _prefsLoaded = true;
    Q_EMIT prefsChanged();
}

void CounterSettings::reloadPrefs()
{
    if (_disposed)
        return;
    core::CounterPrefs read = core::CounterPrefs::read(_prefStore);
    // The fresh read replaces the whole of _p, so the two customer display values are carried into
    // it first.
    read.customerDisplayOn = _p.customerDisplayOn;
    read.displayKey = _p.displayKey;
    _p = std::move(read);
    Q_EMIT prefsChanged();
}

void CounterSettings::setMenuHidden(core::MenuIdSet hidden)
{
    if (_disposed)
        return;
    _menuHidden = std::move(hidden);
    Q_EMIT configApplied();
}

void CounterSettings::rereadHeader()
{
    if (_disposed)
        return;
    // Copies just the five header fields; the rest of _p may hold values from the configuration,
    // which a full replacement would lose.
    const core::CounterPrefs read = core::CounterPrefs::read(_prefStore);
    _p.shopName = read.shopName;
    _p.shopAddress = read.shopAddress;
    _p.shopPhone = read.shopPhone;
    _p.shopLogoPath = read.shopLogoPath;
    _p.shopQrPath = read.shopQrPath;
    Q_EMIT prefsChanged();
}

void CounterSettings::watchConfig()
{
    if (_disposed)
        return;
    // The id of the changed document is ignored: each change applies the whole configuration
    // again.
    _configSub = _repo.documents().changes(
            this, [this](const QString &) { applyShopConfig(); }, QStringLiteral("config"));
    applyShopConfig();
}

QString CounterSettings::accountUid() const
{
    const QString &active = _staff.cashier.uid();
    return active.isEmpty() ? _staff.cashier.loginUid() : active;
}

void CounterSettings::applyShopConfig()
{
    if (_disposed)
        return;
    const base::Json config = _repo.documents().shopConfig();
    // Runs before the overrides are set, because it may change the cashier and accountUid() below
    // must name the one now at the till.
    syncPinSwitch(config);

    // The overrides are compared as JSON text before and after, so a configuration change that
    // leaves them alone does not redraw the menus.
    const QByteArray before = base::dumpJson(core::Perms::toJson(_staff.perms.overrides()));
    _staff.perms.setOverrides(core::Perms::ofShop(config, accountUid()));
    if (base::dumpJson(core::Perms::toJson(_staff.perms.overrides())) != before)
        Q_EMIT permissionsChanged();

    const core::CounterConfig c = core::CounterConfig::read(config);
    if (c.categories)
        applyCategories(*c.categories);
    applyHeader(c.shopName, c.shopAddress, c.shopPhone, c.logo, c.qr);

    // These three are overwritten on each pass. The optional values after them replace the
    // preference only when the configuration has them; otherwise _p keeps what it had.
    _sendPosToKitchen = c.sendPosToKitchen;
    _agriMode = c.agriMode;
    _allowNegativeStock = c.allowNegativeStock;
    if (c.useTableOrders)
        _p.useTableOrders = *c.useTableOrders;
    if (c.useHoldBills)
        _p.useHoldBills = *c.useHoldBills;
    if (c.holdKind)
        _p.holdKind = *c.holdKind;
    if (c.holdA5Style)
        _p.holdA5Style = *c.holdA5Style;
    if (c.holdTerms)
        _p.holdTerms = *c.holdTerms;
    if (c.carWashMode)
        _p.carWashMode = *c.carWashMode;
    if (c.carWashWorkers)
        _p.carWashWorkers = *c.carWashWorkers;
    if (c.carWashCommission)
        _p.carWashCommission = *c.carWashCommission;

    // The currency comes before isKip(), whose answer picks the payment EMV text here and the
    // multi-currency value further down.
    core::applyShopCurrency(config, _prefStore, _finance); // the base currency and `base_currency`
    _finance.setTax(core::TaxSettings::fromConfig(config));
    _menuHidden = core::menuHiddenOf(config);
    const bool kip = _finance.isKip();
    _paymentEmv = c.paymentEmvFor(kip);
    _unitLabel = c.unitLabel;
    _tableNumbers = c.tableNumbers;
    try {
        _tableZones = core::zonesFromConfig(config);
    } catch (const base::DecodeError &e) {
        // Zones that can't be decoded fall back to one zone built from the unit label and table
        // numbers, which is why both are set above. The rest of the pass still runs.
        base::logLine(QStringLiteral("counter: table zones: ") + e.message());
        _tableZones = {core::legacyZone(_unitLabel, _tableNumbers)};
    }

    // The mirrors printing, receipts and the payment dialog read.
    core::writeTablePlan(_prefStore, _tableZones, _unitLabel, _tableNumbers);
    core::kitchenPrefs::stationsJson.write(_prefStore, c.stationsJson);
    core::shopPrefs::paymentEmv.write(_prefStore, _paymentEmv);
    if (const auto multi = c.multiCurrencyFor(kip))
        core::currencyPrefs::multiCurrency.write(_prefStore, *multi);
    if (c.rateThb)
        core::currencyPrefs::rateThb.write(_prefStore, *c.rateThb);
    if (c.rateUsd)
        core::currencyPrefs::rateUsd.write(_prefStore, *c.rateUsd);
    if (c.rateCny)
        core::currencyPrefs::rateCny.write(_prefStore, *c.rateCny);
    // Emitted last, when the fields and mirrors are all up to date. The prefsChanged from
    // applyHeader() comes before the optional switches are taken over.
    Q_EMIT configApplied();
}

void CounterSettings::applyHeader(const QString &name, const QString &address,
        const QString &phone, const QString &logo, const QString &qr)
{
    // A configuration with no header at all neither clears the cache nor signals.
    if (name.isEmpty() && address.isEmpty() && phone.isEmpty() && logo.isEmpty() && qr.isEmpty())
        return;
    core::clearShopPrefsIfOtherShop(_prefStore, _user.shopId); // invariant 2
    // Keeps the store and the field in _p equal. With a name and an empty phone, for example, the
    // name is replaced and the cached phone stays.
    auto keep = [this](const QString &value, const auto &key, QString &field) {
        if (value.isEmpty()) // invariant 1
            return;
        key.write(_prefStore, value);
        field = value;
    };
    keep(name, core::shopPrefs::shopName, _p.shopName);
    keep(address, core::shopPrefs::shopAddress, _p.shopAddress);
    keep(phone, core::shopPrefs::shopPhone, _p.shopPhone);
    if (!logo.isEmpty()) {
        core::shopPrefs::shopLogoPath.write(_prefStore, logo);
        _p.shopLogoPath = logo;
    }
    if (!qr.isEmpty()) {
        core::shopPrefs::shopQrPath.write(_prefStore, qr);
        _p.shopQrPath = qr;
    }
    Q_EMIT prefsChanged();
}

void CounterSettings::applyCategories(const QList<core::CategoryDef> &list)
{
    cacheCategoryLabels(list);
    if (core::sameTabs(_categories, list)) {
        _categories = list; // kinds and size names take effect; the tabs stay
        return;
    }
    // The new index is worked out from the old one and the new count before the signal, since
    // listeners read tabIndex() and categories() while handling it.
    _tabIndex = core::tabIndexAfter(_tabIndex, list.size());
    _categories = list;
    Q_EMIT tabsRebuilt();
}

void CounterSettings::cacheCategoryLabels(const QList<core::CategoryDef> &list)
{
    const QString text = core::categoryLabelsJson(list);
    if (text == _writtenLabels.text)
        return;
    _writtenLabels.text = text;
    core::shopPrefs::categoryLabels.write(_prefStore, text);
}

void CounterSettings::syncPinSwitch(const base::Json &config)
{
    const bool on = core::pinSwitchOnFor(config, _user.role);
    switch (core::pinSyncStep(_staff, config, on, _pinRestoreDone)) {
    case core::PinSync::BackToLogin:
        becomeCashier(std::nullopt, config);
        break;
    case core::PinSync::Restore: {
        // Set before the switch, whose cashierChanged signal may run other code, and not reset
        // afterwards.
        _pinRestoreDone = true;
        const QString saved = core::counterPrefs::activeCashier.read(_prefStore, _user.shopId);
        // Nothing happens when no cashier was saved or the saved one is already at the till. If
        // the configuration has no PIN entry for that uid, the current cashier stays.
        if (!saved.isEmpty() && saved != _staff.cashier.uid()) {
            const base::Json current = _repo.documents().shopConfig();
            if (const auto entry = core::staffPinOf(current, saved))
                becomeCashier(entry, current);
        }
        break;
    }
    case core::PinSync::Nothing:
        break;
    }
    if (on != _pinSwitchOn) {
        _pinSwitchOn = on;
        Q_EMIT pinSwitchChanged(on);
    }
}

void CounterSettings::becomeCashier(
        const std::optional<core::StaffPin> &entry, const base::Json &config)
{
    // An empty entry is how syncPinSwitch() asks for the return to the login account.
    core::becomeCashier(_staff, entry, config, _prefStore, _user.shopId);
    if (!_disposed)
        Q_EMIT cashierChanged();
}

} // namespace ui

#include "moc_counter_settings.cpp"
