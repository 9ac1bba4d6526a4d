#pragma once

// The counter's settings: the device preferences it reads at opening and the shop
// configuration it applies at start and on every change of "config" (on this device or pulled
// from another). Applying the configuration also sets the till's role overrides, the base
// currency and the tax settings (into the shop's money settings it is given, which every
// screen and receipt reads), keeps the preference mirrors that printing and payment read,
// and keeps the cashier switched in by PIN in step with the configuration.
//
// Invariants:
//  1. Empty header values of the configuration never erase the cached name, address, phone,
//     logo or QR.
//  2. The cached header belongs to one shop: it is cleared for another shop before it is
//     read or written (core::clearShopPrefsIfOtherShop).
//  3. After dispose() nothing is applied, also by work that was waiting.
// Owned by PosScreenModel; event-loop thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/counter/counter_prefs.h"
#include "core/menu/menu_hidden_set.h"
#include "core/money/shop_finance.h"
#include "core/staff/staff_pin.h"
#include "core/staff/shop_user.h"
#include "core/tables/table_zone.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <optional>

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace core {
struct TillStaff;
}

namespace data {
class PosRepository;
}

namespace ui {

// The `category_labels` text last written, shared by the counters of the program so that a
// counter opening again writes the preference only when the text differs.
struct WrittenCategoryLabels
{
    QString text;
};

class CounterSettings : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        data::PosRepository &repo;
        base::Prefs &prefs;
        base::Clock &clock;
        base::Random &random; // draws the display key: the secure source in the product
        core::TillStaff &staff; // who is at the till and what they may do
        WrittenCategoryLabels *writtenLabels = nullptr; // null: this object's own
        // The shop's money settings the configuration is applied into; null: this object's own.
        core::ShopFinance *finance = nullptr;
    };

    CounterSettings(Services services, core::ShopUser user, QObject *parent = nullptr);
    ~CounterSettings() override;

    // The preference values (header fields as the configuration last set them too).
    const core::CounterPrefs &prefs() const { return _p; }
    // The device's preference store the values come from.
    base::Prefs &prefStore() const { return _prefStore; }
    // Who is at the till and what they may do, as the configuration keeps them.
    core::TillStaff &staff() const { return _staff; }
    // The shop's money settings as the configuration last set them.
    const core::ShopFinance &finance() const { return _finance; }
    bool prefsLoaded() const { return _prefsLoaded; }

    const QList<core::CategoryDef> &categories() const { return _categories; }
    int tabIndex() const { return _tabIndex; }
    void setTabIndex(int index) { _tabIndex = index; }
    // The category of that exact key, if any.
    std::optional<core::CategoryDef> catDef(const QString &key) const;
    // The product's kind: its category's, else inferred from the category key.
    QString kindOf(const core::Product &product) const;

    bool sendPosToKitchen() const { return _sendPosToKitchen; }
    bool agriMode() const { return _agriMode; }
    bool allowNegativeStock() const { return _allowNegativeStock; }
    const QString &paymentEmv() const { return _paymentEmv; }
    const QList<core::TableZone> &tableZones() const { return _tableZones; }
    const QString &unitLabel() const { return _unitLabel; }
    const QString &tableNumbers() const { return _tableNumbers; }
    const core::MenuIdSet &menuHidden() const { return _menuHidden; }
    bool pinSwitchOn() const { return _pinSwitchOn; }

    // Reads the preferences after the store hands them over (a turn of the event loop),
    // clearing another shop's header first; makes the display key once per device.
    QCoro::Task<> loadPrefs();
    // Reads the shop's name, address, phone, logo and QR again (the set-up wizard wrote them).
    void rereadHeader();
    // Reads the preferences again after the settings screen closed; the customer display
    // switch and key stay, and values the configuration set give way to the preferences
    // until it is applied again.
    void reloadPrefs();
    // The menu editor's choice, before it reaches the configuration.
    void setMenuHidden(core::MenuIdSet hidden);
    // Watches "config" and applies it once now.
    void watchConfig();
    void applyShopConfig();
    // Installs a category list; the tabs are rebuilt only when values, labels or icons differ.
    void applyCategories(const QList<core::CategoryDef> &list);
    // Writes `category_labels` when its text differs from what was last written (by any
    // counter sharing Services::writtenLabels).
    void cacheCategoryLabels(const QList<core::CategoryDef> &list);

    void syncPinSwitch(const base::Json &config);
    void becomeCashier(const std::optional<core::StaffPin> &entry, const base::Json &config);

    void dispose();
    bool isDisposed() const { return _disposed; }

Q_SIGNALS:
    void prefsChanged();
    void configApplied();
    // The permission overrides changed: menus and guarded buttons are redrawn.
    void permissionsChanged();
    // The category tabs were rebuilt (new count or order); tabIndex() is the selected one.
    void tabsRebuilt();
    void cashierChanged();
    void pinSwitchChanged(bool on);

private:
    void applyHeader(const QString &name, const QString &address, const QString &phone,
            const QString &logo, const QString &qr);
    QString accountUid() const;

    data::PosRepository &_repo;
    base::Prefs &_prefStore;
    base::Clock &_clock;
    base::Random &_random;
    core::TillStaff &_staff;
    WrittenCategoryLabels _ownLabels;
    WrittenCategoryLabels &_writtenLabels;
    core::ShopFinance _ownFinance;
    core::ShopFinance &_finance;
    core::ShopUser _user;
    core::CounterPrefs _p;
    bool _prefsLoaded = false;
    QList<core::CategoryDef> _categories;
    int _tabIndex = 0;
    bool _sendPosToKitchen = false;
    bool _agriMode = false;
    bool _allowNegativeStock = false;
    QString _paymentEmv;
    QList<core::TableZone> _tableZones;
    QString _unitLabel = QStringLiteral("ໂຕະ");
    QString _tableNumbers;
    core::MenuIdSet _menuHidden;
    bool _pinSwitchOn = false;
    bool _pinRestoreDone = false;
    bool _disposed = false;
    QMetaObject::Connection _configSub;
};

} // namespace ui
