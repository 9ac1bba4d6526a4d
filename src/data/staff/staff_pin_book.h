#pragma once

// The staff screen's writes of the shop document's `staffPins` and `pinSwitch`: a PIN stored
// only as its hash, a PIN removed (with `pinSwitch` false in the same write once no owner's
// entry is left), and the switch itself. Each write reads the document afresh, so entries
// another screen added meanwhile survive. Event-loop thread.

#include "base/json.h"

#include <QString>

namespace data {

class PosRepository;

class StaffPinBook
{
public:
    StaffPinBook(PosRepository &shop, QString shopId);

    base::Json config();
    // Stores `pin` hashed for `uid` under `name` and `role`.
    void setPin(const QString &uid, const QString &name, const QString &role, const QString &pin);
    void removePin(const QString &uid);
    void setPinSwitch(bool on);
    bool hasAdminPin();

private:
    PosRepository &_shop;
    QString _shopId;
};

// Whether `config` holds a PIN entry of role "Admin", and one of another role.
bool hasPinOfRole(const base::Json &config, bool admin);

} // namespace data
