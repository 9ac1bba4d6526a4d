#pragma once

// The composition root: the services of the process, made here once and handed down. The
// clock, random source, preferences, credential store, the pictures (the network picture
// cache and the shop pictures' loader), the document facade, the auth facades (the default
// one and the staff-login one), network access (the runtime's, the vendor console's and the
// staff logins'), the device's position source, Bluetooth printer link, sounds,
// the seat clocks' ticker, who is at the till (with their rights), the runtime and the page
// registry are members, and so are the program's modules (the libraries in its own folder that
// the sounds, the position source, the Bluetooth link, the PDF reader and the staff PINs' key
// derivation load); the runtime
// (device repository, the document facade's backend, the auth facade's configuration, the
// change log its repositories record in) is opened over them by the start-up step initRuntime.
// Nothing of it is process-wide: what needs a service is handed it. Owned by `main` for the
// life of the program, after the application object and before the start-up sequence.

#include "app/qt_bluetooth_link.h"
#include "app/report_services.h"
#include "app/startup_steps.h"
#include "app/trusted_roots_loader.h"
#include "base/clock.h"
#include "base/module.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/print/relay/print_relay.h"
#include "core/staff/till_staff.h"
#include "data/images/image_loader.h"
#include "data/images/net_image_cache.h"
#include "data/runtime/legacy_runtime.h"
#include "core/tables/seat_ticker.h"
#include "ui/cart/counter_settings.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/notices/counter_notices.h"
#include "ui/printing/printing_services.h"
#include "ui/services/game_sounds.h"
#include "ui/services/haptics.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/signin/signin_services.h"

#include <memory>

class QNetworkAccessManager;

namespace ui {
class LocationSource;
}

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

    // The program's own folder and the modules in it; before everything that loads one.
    base::Modules _modules;
    base::SystemClock _clock;
    base::SecureRandom _random;
    base::FilePrefs _prefs;
    base::KeychainSecretStore _secrets;
    // The one cache of network pictures and the loader of the pictures the shop's documents
    // name, which fetches web addresses through it. Before the runtime, which loads pulled
    // shops' pictures into the cache, and kept to the end (work a closed page started may
    // still finish on them).
    data::NetImageCache _netImages;
    data::ImageLoader _shopImages;
    // The shop's money settings: the counters apply the configuration into it, and the
    // printing, the pages and the counters read it. Before everything that borrows it.
    core::ShopFinance _finance;
    // The document facade and the auth facades every page and service is handed; the runtime
    // installs their backends. They outlive everything below, which may hold their references,
    // queries and live snapshots.
    core::FirebaseFirestore _docs;
    core::FirebaseAuth _auth;
    core::FirebaseAuth _staffAuth; // the staff-login one, over _auth
    // Opened by initRuntime, reset first by the destructor; the reports, the pages and the
    // sign-in services borrow it.
    data::LegacyRuntime _runtime;
    ReportServices _reports; // the daily rollup's box store and its readers
    ui::Haptics _haptics;
    ui::GameSounds _sounds;
    ui::ShellNotifiers _notifiers; // the theme, language and current shop of the program
    core::SeatTicker _ticker; // the live seat clocks' second, for every screen showing one
    core::TillStaff _staff; // who is signed in and at the till, and what they may do
    // Read on a thread of its own after the first window; in before the first request of the
    // managers below.
    TrustedRootsLoader _roots;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<QNetworkAccessManager> _consoleNetwork; // the vendor console's client
    std::unique_ptr<QNetworkAccessManager> _staffNetwork; // the staff logins' server calls
    std::unique_ptr<ui::LocationSource> _location; // the shop settings' position
    QtBluetoothLink _bluetooth; // the printers' Bluetooth link of the process
    // The operating system's printing, its default programs and its sockets.
    std::unique_ptr<core::SystemPrinting> _systemPrinting;
    std::unique_ptr<core::UrlOpener> _urls;
    std::unique_ptr<core::NetConnector> _net;
    core::PrintRelay _printRelay; // the sale screen's writer and every print that relays
    ui::PrintingServices _printing; // the printing pages' set, over the preferences and the relay
    ui::CounterOutputs _counterOutputs;          // the counters' sounds and prints
    ui::WrittenCategoryLabels _categoryLabels;   // what the counters last wrote
    ui::CounterShared _counter; // the above as every counter shares them
    // The sign-in pages' and the sale screen's services, set once the runtime is open (the
    // pages read them when they are made, after start-up).
    ui::SignInServices _signIn;
    ui::PageRegistry _pages;
};

} // namespace app
