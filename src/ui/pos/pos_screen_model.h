#pragma once

// The signed-in session as the sale screen holds it: starting it (boot line, current shop,
// the account's role and cashier, push messages) and signing out. The sale screen's own state
// joins it later. Owned by PosScreen; event-loop thread.

#include "core/staff/shop_user.h"

#include <QCoro/QCoroTask>

#include <QObject>

namespace ui {

class PosScreenModel : public QObject
{
    Q_OBJECT
public:
    explicit PosScreenModel(core::ShopUser user, QObject *parent = nullptr);

    const core::ShopUser &user() const { return _user; }
    const QString &shopName() const { return _shopName; }
    bool isSigningOut() const { return _signingOut; }

    // Writes the "PosScreen: " boot line, makes the user's shop the current one, sets the
    // account's role and cashier, and starts push messages; once only.
    void start();
    // Reads the shop's name from its shop document; a failure keeps the name empty.
    QCoro::Task<> loadShopName();
    // Clears the current shop and signs out; signedOut follows unless the model went first.
    // A second call while one runs does nothing.
    QCoro::Task<> signOut();

Q_SIGNALS:
    void shopNameChanged(const QString &name);
    void signingOutChanged(bool signingOut);
    void signedOut();

private:
    core::ShopUser _user;
    QString _shopName;
    bool _started = false;
    bool _signingOut = false;
};

} // namespace ui
