#pragma once

// What the sign-in screens and AuthService use of the rest of the program: the device
// preferences (profile cache, former login keys), the credential store (the remembered
// login), the clock of their time-outs and timers, and the server address of the runtime.
// The composition root installs the set among the process's services (base/service_registry.h)
// and the screens read it from there; when none was installed it is the runtime's
// (LegacyRuntime), the operating system's credential store and the system clock. Tests install
// their own. Event-loop thread only.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

namespace base {
class Clock;
class Prefs;
class SecretStore;
} // namespace base

namespace ui {

struct SignInServices
{
    base::Prefs *prefs = nullptr;
    base::SecretStore *secrets = nullptr;
    base::Clock *clock = nullptr;
    // The address every server client uses now; empty means no server.
    std::function<QString()> serverUrl;
    // The built-in address, the one the login page keeps its server button hidden for.
    std::function<QString()> defaultServerUrl;
    // Checks, saves and applies a new address; throws for a refused one.
    std::function<QCoro::Task<>(QString)> setServerUrl;
    // A login that the login page fills in and signs in with once by itself when no login is
    // remembered (the demo shop of `make run`); both or none.
    std::optional<QString> demoEmail;
    std::optional<QString> demoPassword;

    // The installed set; the runtime's on first use when none was installed.
    static const SignInServices &get();
    static void install(SignInServices services);
    // Back to the runtime's set on next use (tests).
    static void reset();
    // The runtime's set: its preferences and server address, `secrets` (the operating
    // system's credential store when none), the system clock, and the demo login from
    // VEXLO_DEMO_EMAIL / VEXLO_DEMO_PASSWORD. The runtime must have been initialised
    // (core::StateError otherwise).
    static SignInServices fromRuntime(base::SecretStore *secrets = nullptr);
};

} // namespace ui
