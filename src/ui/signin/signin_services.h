#pragma once

// What the sign-in screens and AuthService use of the rest of the program: the device
// preferences (profile cache, former login keys), the credential store (the remembered
// login), the clock of their time-outs and timers, the authentication and document facades,
// and the server address of the runtime. The composition root makes the set once, over the
// runtime (fromRuntime), and hands it to the sign-in pages and the sale screen by
// constructor; tests make their own. A copy borrows the same objects, which must outlive it.
// Event-loop thread only.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include <memory>

namespace base {
class Clock;
class Prefs;
class SecretStore;
} // namespace base

namespace core {
class FirebaseAuth;
class FirebaseFirestore;
struct TillStaff;
} // namespace core

namespace data {
class LegacyRuntime;
}

namespace ui {

struct ShellNotifiers;

struct SignInServices
{
    base::Prefs *prefs = nullptr;
    base::SecretStore *secrets = nullptr;
    base::Clock *clock = nullptr;
    // The default authentication facade: the signed-in session, signing in and out.
    core::FirebaseAuth *auth = nullptr;
    // The documents the profiles and the new shop are read from and written to.
    core::FirebaseFirestore *docs = nullptr;
    // Who is signed in and at the till, and what they may do: the sale screen and the splash
    // set it, every page made from the set reads it.
    core::TillStaff *staff = nullptr;
    // The address every server client uses now; empty means no server.
    std::function<QString()> serverUrl;
    // The built-in address, the one the login page keeps its server button hidden for.
    std::function<QString()> defaultServerUrl;
    // Checks, saves and applies a new address; throws for a refused one.
    std::function<QCoro::Task<>(QString)> setServerUrl;
    // Resumes once the saved session is in the auth facade: the program reads it after its
    // first window, and the splash awaits it before it decides. None: it is in already.
    std::function<QCoro::Task<>()> sessionRestored;
    // A login that the login page fills in and signs in with once by itself when no login is
    // remembered (the demo shop of `make run`); both or none.
    std::optional<QString> demoEmail;
    std::optional<QString> demoPassword;
    // Whether the demo login was handed out (AuthService::takeDemoLogin); shared by every copy
    // of the set, so it is handed out once for the set's whole life.
    std::shared_ptr<bool> demoTaken = std::make_shared<bool>(false);
    // The program's theme, language and current shop: the sale screen makes its shop the
    // current one and clears it at sign-out, and its side menu follows the language. Required
    // by the sale screen.
    ShellNotifiers *notifiers = nullptr;

    // The set over `runtime`: its preferences and server address, `secrets`, `clock`, the
    // given facades and staff, and the demo login from VEXLO_DEMO_EMAIL /
    // VEXLO_DEMO_PASSWORD. The runtime must have been initialised (core::StateError otherwise)
    // and outlive the set.
    static SignInServices fromRuntime(data::LegacyRuntime &runtime, base::SecretStore &secrets,
            base::Clock &clock, core::FirebaseAuth &auth, core::FirebaseFirestore &docs, core::TillStaff &staff);
};

} // namespace ui
