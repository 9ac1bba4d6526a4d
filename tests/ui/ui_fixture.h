#pragma once

// A root window on a manual clock with the program's pages, the process's services reset
// around each test, and a boot log of the test's own receiving the program's log lines.

#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "app/app_pages.h"
#include "base/clock.h"
#include "base/random.h"
#include "core/print/relay/print_relay.h"
#include "core/tables/seat_ticker.h"
#include "core/staff/till_staff.h"
#include "data/runtime/legacy_runtime.h"
#include "support/async_test.h"
#include "support/boot_log_capture.h"
#include "support/page_tools.h"
#include "support/print_devices.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/printing/printing_services.h"
#include "ui/signin/signin_services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <ostream>

namespace uitest {

// Runs the deletes that deleteLater queued (processEvents alone leaves them queued).
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RootTest : public testing::Test
{
protected:
    void SetUp() override
    {
        signInServices.notifiers = &notifiers;
        app::registerPages(pages, {runtime, firestore, ticker, staff, signInServices, staffAuth, printingServices,
                                          counterShared, notifiers, finance, clock, pageRandom,
                                          pageTools.tools});
        makeRoot();
    }
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        flushDeletes();
        firestore.useBackend(nullptr);
    }

    void makeRoot(ui::RootWindow::Options options = {})
    {
        if (!options.home)
            options.home = [] {
                auto *page = new QWidget;
                page->setObjectName(QStringLiteral("homePage"));
                return page;
            };
        if (!options.pages)
            options.pages = &pages;
        if (!options.perms)
            options.perms = &staff.perms;
        if (!options.notifiers)
            options.notifiers = &notifiers;
        root.reset();
        root = std::make_unique<ui::RootWindow>(clock, std::move(options));
        root->resize(1024, 768);
        root->show();
        testsupport::spin();
    }

    template <typename T = QWidget> T *find(const char *name) const
    {
        return root->findChild<T *>(QString::fromLatin1(name));
    }

    QString labelText(const char *name) const
    {
        auto *label = find<QLabel>(name);
        return label ? ui::plainText(label)
                     : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    // First made and last gone: the root window logs while it is built and torn down.
    testsupport::BootLogCapture bootLog;
    base::ManualClock clock;
    // The document facade the pages are handed; a fixture installs its backend. The auth
    // facades: the default one (not configured unless a fixture does it) and the staff-login one.
    core::FirebaseFirestore firestore;
    core::FirebaseAuth firebaseAuth;
    core::FirebaseAuth staffAuth{QStringLiteral("tempStaffCreate"), firebaseAuth};
    // The live seat clocks' second, on the manual clock.
    core::SeatTicker ticker{clock};
    // The theme, language and current shop of the window and its pages (light, Lao, none).
    ui::ShellNotifiers notifiers;
    // Who is at the till and what they may do, for the pages, the window's dialogs and the
    // sale screen; a fresh one per test (no role: the cashier defaults).
    core::TillStaff staff;
    // What the sign-in pages and the sale screen the pages make are given; only the staff, the
    // PINs' key derivation (this program's crypto module) and the notifiers unless a fixture
    // fills it in.
    ui::SignInServices signInServices{
            .staff = &staff, .pinKeys = core::PinKeys(testsupport::programModules())};
    // The pages' random source (seeded), and the pictures and network access they share.
    base::SeededRandom pageRandom{9};
    testsupport::OwnPageTools pageTools;
    // The program's print relay, as the composition root makes one.
    base::SeededRandom printRelaySeed{7};
    core::PrintRelay printRelay{printRelaySeed};
    // The shop's money settings the pages, the printing and the counters share (kip, no tax).
    core::ShopFinance finance;
    // What the printing pages print with and what the sale screens the pages make share: this
    // computer's printing, programs and sockets, no Bluetooth adapter, the system clock and the
    // relay, unless a fixture fills in others (the preferences, fakes). Read when a page is made.
    ui::PrintingServices printingServices{.printing = &testsupport::platformPrinting(),
            .urls = &testsupport::platformUrls(),
            .clock = &testsupport::systemClock(),
            .net = &testsupport::loopbackNet(),
            .bluetooth = &testsupport::noBluetooth(),
            .relay = &printRelay,
            .finance = &finance,
            .secure = &testsupport::secureRandom(),
            .modules = testsupport::programModules()};
    ui::CounterShared counterShared{.relay = &printRelay, .finance = &finance, .printing = &printingServices};
    // The runtime the pages open over; not initialised unless a fixture does.
    data::LegacyRuntime runtime;
    // The program's pages, as the root window opens them by id.
    ui::PageRegistry pages;
    std::unique_ptr<ui::RootWindow> root;
};

} // namespace uitest
