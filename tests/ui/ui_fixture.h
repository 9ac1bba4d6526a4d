#pragma once

// A root window on a manual clock with the program's pages, the process's services reset
// around each test, and a boot log of the test's own receiving the program's log lines.

#include "core/docstore/firebase_firestore.h"
#include "app/app_pages.h"
#include "base/clock.h"
#include "base/service_registry.h"
#include "core/tables/seat_ticker.h"
#include "data/runtime/legacy_runtime.h"
#include "core/staff/perms.h"
#include "support/async_test.h"
#include "support/boot_log_capture.h"
#include "ui/kit/app_colors.h"
#include "ui/kit/label_text.h"
#include "ui/kit/locale_notifier.h"
#include "ui/kit/page_registry.h"
#include "ui/kit/root_window.h"
#include "ui/kit/shared_dialogs.h"
#include "ui/kit/shop_id_notifier.h"
#include "ui/kit/theme_notifier.h"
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

// The process's services afresh (light theme, Lao, no shop, cashier rights).
inline void resetShellState()
{
    base::ServiceRegistry::current().reset();
}

class RootTest : public testing::Test
{
protected:
    void SetUp() override
    {
        resetShellState();
        // After the reset: the pages borrow the document facade of the services the test runs
        // with, not one the reset has destroyed.
        app::registerPages(pages, runtime, core::FirebaseFirestore::instance(), ticker, signInServices);
        makeRoot();
    }
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        flushDeletes();
        resetShellState();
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
    // The live seat clocks' second, on the manual clock.
    core::SeatTicker ticker{clock};
    // The runtime the pages open over; not initialised unless a fixture does.
    data::LegacyRuntime runtime;
    // What the sign-in pages and the sale screen the pages make are given; empty unless a
    // fixture fills it in.
    ui::SignInServices signInServices;
    // The program's pages, as the root window opens them by id.
    ui::PageRegistry pages;
    std::unique_ptr<ui::RootWindow> root;
};

} // namespace uitest
