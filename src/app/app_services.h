#pragma once

// The composition root: the services of the process, made here once and handed down. The
// clock, random source, preferences, credential store, network access, Bluetooth printer link,
// sounds, the seat clocks' ticker, the runtime and the page registry are members; the runtime (device repository, document facade backend, auth facade,
// audit log) is opened over them by the start-up step initRuntime and installs the facades'
// parts in this object's service registry, which every static entry point
// (FirebaseAuth::instance, Perms::can, AuditLog::record, ...) forwards to. Owned by `main` for the life of the
// program, after the application object and before the start-up sequence.

#include "app/qt_bluetooth_link.h"
#include "app/report_services.h"
#include "app/startup_steps.h"
#include "base/prefs.h"
#include "base/secrets.h"
#include "base/service_registry.h"
#include "data/runtime/legacy_runtime.h"
#include "core/tables/seat_ticker.h"
#include "ui/services/game_sounds.h"
#include "ui/services/haptics.h"
#include "ui/kit/page_registry.h"
#include "ui/signin/signin_services.h"

#include <memory>

class QNetworkAccessManager;

namespace base {
class Clock;
class Random;
} // namespace base

namespace app {

class AppServices
{
public:
    // The preferences file in the app data folder, the operating system's credential store,
    // the system clock and the secure random source.
    AppServices();
    // The runtime ends before the objects it borrows.
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    base::Prefs &prefs() { return _prefs; }
    base::SecretStore &secrets() { return _secrets; }
    base::Clock &clock() { return _clock; }
    const ui::PageRegistry &pages() const { return _pages; }

    // The start-up steps over these services: trusted roots, the runtime and the sign-in
    // services over it, sounds, and the root window with the splash and the page registry.
    StartupSteps startupSteps();

private:
    QCoro::Task<> initRuntime();
    QCoro::Task<> initBoxStore();

    base::Clock &_clock;
    base::Random &_random;
    base::FilePrefs _prefs;
    base::KeychainSecretStore _secrets;
    // Opened by initRuntime, reset first by the destructor; the reports, the pages and the
    // sign-in services borrow it.
    data::LegacyRuntime _runtime;
    ReportServices _reports; // the daily rollup's box store and its readers
    ui::Haptics _haptics;
    ui::GameSounds _sounds;
    core::SeatTicker _ticker; // the live seat clocks' second, for every screen showing one
    std::unique_ptr<QNetworkAccessManager> _network;
    QtBluetoothLink _bluetooth; // the printers' Bluetooth link of the process
    // After what its parts borrow, so that they go first.
    base::ServiceRegistry _registry;
    // The sign-in pages' and the sale screen's services, set once the runtime is open (the
    // pages read them when they are made, after start-up).
    ui::SignInServices _signIn;
    ui::PageRegistry _pages;
};

} // namespace app
