#include "data/staff/staff_pin_book.h"

#include "core/staff/staff_pin.h"
#include "data/store/pos_repository.h"

namespace data {

bool hasPinOfRole(const base::Json &config, bool admin)
{
    for (const core::StaffPin &p : core::staffPinsOf(config))
        if ((p.role == u"Admin") == admin)
            return true;
    return false;
}

StaffPinBook::StaffPinBook(PosRepository &shop, QString shopId)
    : _shop(shop)
    , _shopId(std::move(shopId))
{ }

base::Json StaffPinBook::config()
{
    return _shop.documents().shopConfig();
}

void StaffPinBook::setPin(const QString &uid, const QString &name, const QString &role, const QString &pin)
{
    // The hash takes a while by design; it is made before the transaction opens.
    const QString hash = core::pinHash(_shopId, uid, pin);
    _shop.atomically([&] {
        const base::Json fresh = _shop.documents().shopConfig();
        core::StaffPin entry;
        entry.uid = uid;
        entry.name = name;
        entry.role = role;
        entry.pin = hash;
        _shop.documents().saveShopConfig(
                base::Json{{"staffPins", core::mergedPins(fresh, uid, entry)}});
    });
}

void StaffPinBook::removePin(const QString &uid)
{
    _shop.atomically([&] {
        const base::Json fresh = _shop.documents().shopConfig();
        base::Json update{{"staffPins", core::mergedPins(fresh, uid)}};
        base::Json after = fresh;
        after["staffPins"] = update["staffPins"];
        if (!hasPinOfRole(after, true))
            update["pinSwitch"] = false;
        _shop.documents().saveShopConfig(update);
    });
}

void StaffPinBook::setPinSwitch(bool on)
{
    _shop.documents().saveShopConfig(base::Json{{"pinSwitch", on}});
}

bool StaffPinBook::hasAdminPin()
{
    return hasPinOfRole(_shop.documents().shopConfig(), true);
}

} // namespace data
