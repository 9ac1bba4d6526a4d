#pragma once

// The sign-in the counter benchmarks start their sale screens from: the session's services as
// the program's start-up hands them over, with no server, and the shop's owner at the till.

#include "core/staff/shop_user.h"
#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QString>

namespace bench {

// The set borrows every object given, which must outlive it and its copies.
inline ui::SignInServices offlineSignIn(core::TillStaff &staff, ui::ShellNotifiers &notifiers,
        base::Prefs &prefs, base::SecretStore &secrets, base::Clock &clock,
        core::FirebaseAuth &auth, core::FirebaseFirestore &firestore)
{
    ui::SignInServices services;
    services.staff = &staff;
    services.notifiers = &notifiers;
    services.prefs = &prefs;
    services.secrets = &secrets;
    services.clock = &clock;
    services.serverUrl = [] { return QString(); };
    services.defaultServerUrl = [] { return QString(); };
    services.setServerUrl = [](QString) -> QCoro::Task<> { co_return; };
    services.auth = &auth;
    services.docs = &firestore;
    return services;
}

// The shop's owner, signed in to `shopId`.
inline core::ShopUser shopOwner(const QString &shopId)
{
    core::ShopUser user;
    user.username = QStringLiteral("owner@shop.example");
    user.name = QStringLiteral("Owner");
    user.role = QStringLiteral("Admin");
    user.shopId = shopId;
    return user;
}

} // namespace bench
