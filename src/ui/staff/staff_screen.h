#pragma once

// The shop's staff: cashier switching by PIN, the sync note of the server refresh, the way to
// the shop's positions, one card per account (Admins first) with its role, position title,
// PIN and menu, and the button that adds a login. PIN entries of the owner (set, change,
// remove, and the owner's PIN the switch asks for) are offered only while an Admin is at the
// till. Follows the shop document and the device's user records live. Event-loop thread.

#include "data/staff/staff_pin_book.h"
#include "ui/kit/pages/page_registry.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace core {
class Perms;
}

namespace data {
class PosRepository;
class StaffApi;
}

namespace ui {

struct StaffScreenTools
{
    // A client of the server's staff list; none leaves the local list as it is.
    std::function<std::unique_ptr<data::StaffApi>()> api;
    bool sessionAdmin = false; // the signed-in session's server record says "Admin"
    QString myUid;
    // The derivation the PINs set here are hashed through (the program's crypto module).
    core::PinKeys pinKeys;
    // Opens the dialog that adds a staff login.
    std::function<void(QWidget *context)> addStaff;
    ShopArgs args; // handed on to the permissions and positions pages
};

class StaffScreen : public QWidget
{
    Q_OBJECT
public:
    // `device` holds the user records ("root:users"), `shop` the shop document; `perms` tells,
    // when asked, whether an Admin is at the till.
    StaffScreen(data::PosRepository &device, data::PosRepository &shop, QString shopId, const core::Perms &perms,
            StaffScreenTools tools, QWidget *parent = nullptr);

    QCoro::Task<> pullStaff();
    QCoro::Task<> togglePinSwitch(bool on);
    QCoro::Task<bool> setPin(QString uid, QString name, QString role);
    void removePin(const QString &uid);
    void deleteStaff(const QString &uid, const QString &name);
    bool pulling() const { return _pulling; }

Q_SIGNALS:
    void pulled();

private:
    struct User
    {
        QString uid, name, email, role;
    };
    void rebuild();
    std::vector<User> users() const;
    bool isOwner(const User &u) const;
    QCoro::Task<> removeStaff(QString uid, QString name);

    data::PosRepository &_device;
    data::PosRepository &_shop;
    QString _shopId;
    const core::Perms &_perms;
    StaffScreenTools _tools;
    data::StaffPinBook _pins;
    base::Json _config;
    bool _pulling = false;
    bool _pullFailed = false;
    QWidget *_list = nullptr;
    QVBoxLayout *_listLayout;
};

} // namespace ui
