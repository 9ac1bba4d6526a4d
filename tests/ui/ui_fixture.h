#pragma once

// A root window on a manual clock with the program's pages, and the process's services and
// the boot log reset around each test.

#include "core/docstore/firebase_firestore.h"
#include "app/app_pages.h"
#include "base/boot_log.h"
#include "base/clock.h"
#include "base/service_registry.h"
#include "core/tables/seat_ticker.h"
#include "core/staff/perms.h"
#include "support/async_test.h"
#include "ui/kit/app_colors.h"
#include "ui/kit/label_text.h"
#include "ui/kit/page_registry.h"
#include "ui/kit/root_window.h"
#include "ui/kit/shared_dialogs.h"
#include "ui/kit/shell_notifiers.h"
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

// The process's services afresh (cashier rights) and an empty boot log.
inline void resetShellState()
{
    base::ServiceRegistry::current().reset();
    base::BootLog::instance().clear();
}

class RootTest : public testing::Test
{
protected:
    void SetUp() override
    {
        resetShellState();
        // After the reset: the pages borrow the document facade of the services the test runs
        // with, not one the reset has destroyed.
        signInServices.notifiers = &notifiers;
        app::registerPages(pages, core::FirebaseFirestore::instance(), ticker, signInServices, notifiers);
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

    base::ManualClock clock;
    // The live seat clocks' second, on the manual clock.
    core::SeatTicker ticker{clock};
    // The theme, language and current shop of the window and its pages (light, Lao, none).
    ui::ShellNotifiers notifiers;
    // What the sign-in pages and the sale screen the pages make are given; empty but for the
    // notifiers unless a fixture fills it in.
    ui::SignInServices signInServices;
    // The program's pages, as the root window opens them by id.
    ui::PageRegistry pages;
    std::unique_ptr<ui::RootWindow> root;
};

} // namespace uitest
