#pragma once

// The sale screen's page, for the signed-in shop user. For now it starts the session and
// shows the shop, the user and the sign-out button; the sale screen itself fills it later.
// Signing out returns to a new login page in place of the whole navigation stack.
// Keys: posScreen, posShopName, posUserName, posSignOut.

#include "core/staff/shop_user.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {

class PosScreenModel;

class PosScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PosScreen(core::ShopUser user, QWidget *parent = nullptr);

    PosScreenModel *model() const { return _model; }
    const core::ShopUser &user() const;

private:
    void onSignedOut();

    PosScreenModel *_model;
    QLabel *_shopName;
    QPushButton *_signOut;
};

} // namespace ui
