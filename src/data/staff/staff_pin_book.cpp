/*
 * Maintains the PIN entries in the shop document and joins them with the verifiers in the device's
 * credential store. The writes that merge entries read the document inside a transaction; hashing
 * and credential store access stay outside it, since the first is slow and the second suspends the
 * coroutine. heldVerifiers feeds both the check configuration and the upgrade, and turns an absent
 * or unreadable store into an empty object, so its callers need no error path of their own.
 */
#include "data/staff/staff_pin_book.h"

#include "base/log.h"
#include "base/secrets.h"
#include "core/staff/staff_pin.h"
#include "data/store/pos_repository.h"
#include "data/sync/pocketbase_target.h"

namespace data {

// With `admin` false, an entry of whatever role other than "Admin" counts, an empty role included.
bool hasPinOfRole(const base::Json &config, bool admin)
{
    for (const core::StaffPin &p : core::staffPinsOf(config))
        if ((p.role == u"Admin") == admin)
            return true;
    return false;
}

StaffPinBook::StaffPinBook(
        PosRepository &shop, QString shopId, core::PinKeys keys, base::SecretStore *secrets)
    : _shop(shop)
    , _shopId(std::move(shopId))
    , _keys(std::move(keys))
    , _secrets(secrets)
{ }

base::Json StaffPinBook::config()
{
    return _shop.documents().shopConfig();
}

void StaffPinBook::setPin(const QString &uid, const QString &name, const QString &role, const QString &pin)
{
    // The hash takes a while by design; it is made before the transaction opens.
    const QString hash = core::pinHash(_keys, _shopId, uid, pin, _shop.random());
    _shop.atomically([&] {
        const base::Json fresh = _shop.documents().shopConfig();
        // Built from nothing, so a field not set here takes its default instead of the earlier
        // entry's value.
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
        // The admin test must see the document as it will be after this write. Removing the last
        // "Admin" entry therefore turns the switch off in the same save; while another one
        // remains, `pinSwitch` stays out of the update.
        base::Json after = fresh;
        after["staffPins"] = update["staffPins"];
        if (!hasPinOfRole(after, true))
            update["pinSwitch"] = false;
        _shop.documents().saveShopConfig(update);
    });
}

void StaffPinBook::setPinSwitch(bool on)
{
    // One key is set without depending on a read, so no transaction is opened.
    _shop.documents().saveShopConfig(base::Json{{"pinSwitch", on}});
}

bool StaffPinBook::hasAdminPin()
{
    return hasPinOfRole(_shop.documents().shopConfig(), true);
}

QCoro::Task<base::Json> StaffPinBook::heldVerifiers()
{
    base::SecretStore *secrets = _secrets;
    if (!secrets)
        co_return base::Json::object();
    std::optional<QString> text;
    try {
        auto reading = secrets->read(PocketBaseTarget::pinVerifiersKey(_shopId));
        text = co_await reading;
    } catch (const base::SecretStoreError &e) {
        base::logLine(
                QStringLiteral("The staff PIN verifiers could not be read: ") + base::errorText(e));
    }
    // Empty both when nothing is stored and when the read failed and was logged.
    if (!text)
        co_return base::Json::object();
    // With exceptions turned off, bad JSON yields a discarded value, which fails the object test
    // and ends as an empty object.
    base::Json held = base::Json::parse(text->toStdString(), nullptr, false);
    co_return held.is_object() ? held : base::Json::object();
}

QCoro::Task<base::Json> StaffPinBook::pinCheckConfig()
{
    auto reading = heldVerifiers();
    const base::Json held = co_await reading;
    // The document is read after the wait, so changes made while the credential store was
    // answering are included.
    co_return core::withPinVerifiers(_shop.documents().shopConfig(), held);
}

QCoro::Task<bool> StaffPinBook::upgradePin(QString uid, QString legacy, QString upgraded)
{
    // Read ahead of the transaction, because its plain lambda cannot await.
    auto reading = heldVerifiers();
    base::Json held = co_await reading;
    bool stored = false;
    _shop.atomically([&] {
        const base::Json fresh = _shop.documents().shopConfig();
        // The comparison with `legacy` needs the verifiers put back, but the merge below starts
        // from `fresh`, so the other entries' verifiers are not copied into the document.
        for (core::StaffPin p : core::staffPinsOf(core::withPinVerifiers(fresh, held))) {
            if (p.uid != uid || p.pin != legacy)
                continue;
            p.pin = upgraded;
            _shop.documents().saveShopConfig(
                    base::Json{{"staffPins", core::mergedPins(fresh, uid, p)}});
            stored = true;
        }
    });
    const std::string key = uid.toStdString();
    // Follows the transaction and touches only a uid this device already holds. A failed write is
    // logged and the result remains true, since it reports the document's save.
    if (stored && _secrets && held.contains(key)) {
        held[key] = upgraded.toStdString();
        try {
            auto writing = _secrets->write(PocketBaseTarget::pinVerifiersKey(_shopId),
                    QString::fromStdString(held.dump()));
            co_await writing;
        } catch (const base::SecretStoreError &e) {
            base::logLine(QStringLiteral("The staff PIN verifiers could not be kept: ")
                    + base::errorText(e));
        }
    }
    co_return stored;
}

} // namespace data
