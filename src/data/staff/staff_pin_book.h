#pragma once

// The staff screen's writes of the shop document's `staffPins` and `pinSwitch`: a PIN stored
// only as its hash, a PIN removed (with `pinSwitch` false in the same write once no owner's
// entry is left), and the switch itself. Each write reads the document afresh, so entries
// another screen added meanwhile survive. Also the PIN pad's reads: the verifiers this device
// keeps in its credential store put back into the configuration, and the rewrite of a PIN
// still in the old one-salt form after its first right entry. Event-loop thread.

#include "base/json.h"
#include "core/staff/pin_keys.h"

#include <QCoro/QCoroTask>

#include <QString>

namespace base {
class SecretStore;
}

namespace data {

class PosRepository;

class StaffPinBook
{
public:
    // `secrets`: the device's credential store, where the verifiers of the shop's PINs live
    // (PocketBaseTarget::setSecrets); none: only what the document itself holds is checked.
    // `keys`: the derivation new PINs are hashed through.
    StaffPinBook(PosRepository &shop, QString shopId, core::PinKeys keys,
            base::SecretStore *secrets = nullptr);

    base::Json config();
    // Stores `pin` hashed for `uid` under `name` and `role`.
    void setPin(const QString &uid, const QString &name, const QString &role, const QString &pin);
    void removePin(const QString &uid);
    void setPinSwitch(bool on);
    bool hasAdminPin();

    // The configuration as the PIN check needs it: each entry's verifier back from the
    // device's credential store (core::withPinVerifiers); an entry this device holds no
    // verifier for is left out. The stored document keeps none.
    QCoro::Task<base::Json> pinCheckConfig();
    // After a right entry of `uid`'s PIN whose verifier was the one-salt hash `legacy`: stores
    // `upgraded`, its current form, in one transaction that re-reads the document, and in the
    // credential store. Nothing is written when the entry no longer holds `legacy` (its PIN
    // was changed or removed meanwhile); false then.
    QCoro::Task<bool> upgradePin(QString uid, QString legacy, QString upgraded);

private:
    // What the credential store holds for the shop: uid to verifier (empty when nothing).
    QCoro::Task<base::Json> heldVerifiers();

    PosRepository &_shop;
    QString _shopId;
    core::PinKeys _keys;
    base::SecretStore *_secrets;
};

// Whether `config` holds a PIN entry of role "Admin", and one of another role.
bool hasPinOfRole(const base::Json &config, bool admin);

} // namespace data
