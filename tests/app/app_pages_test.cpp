// The program's own page registrations: every page id of the list marked built names a
// registered page, and none marked for later is registered behind the list's back.

#include "base/clock.h"
#include "base/random.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "app/app_pages.h"
#include "core/staff/till_staff.h"
#include "data/runtime/legacy_runtime.h"
#include "core/tables/seat_ticker.h"
#include "ui/cart/pos_screen_model.h"
#include "support/page_tools.h"
#include "ui/print_set.h"
#include "ui/printing/printing_services.h"
#include "ui/signin/signin_services.h"

#include "ui/kit/pages/page_registry.h"
#include "ui/kit/pages/shell_notifiers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Fills an empty registry through the program's own registration, then walks the list and demands
// that stage and registration agree in both directions. Only the ids are looked up; no page is
// made.
TEST(AppPages, EveryBuiltPageIsRegisteredAndNoLaterOneIs)
{
    ui::PageRegistry pages;
    base::ManualClock clock;
    base::SeededRandom random{3};
    testsupport::OwnPageTools pageTools;
    core::SeatTicker ticker{clock};
    core::TillStaff staff;
    const ui::SignInServices signInServices{.staff = &staff};
    core::FirebaseFirestore firestore;
    core::FirebaseAuth auth;
    // Built from auth, which therefore has to be declared above it.
    core::FirebaseAuth staffAuth(QStringLiteral("tempStaffCreate"), auth);
    const ui::PrintingServices printing = uitest::onThisComputer({});
    const ui::CounterShared counter;
    ui::ShellNotifiers notifiers;
    data::LegacyRuntime runtime;
    core::ShopFinance finance;
    app::registerPages(pages,
            {runtime, firestore, ticker, staff, signInServices, staffAuth, printing, counter, notifiers, finance, clock, random,
                    pageTools.tools});
    int built = 0;
    for (const ui::pages::Listed &page : ui::pages::listed) {
        const bool registered = pages.contains(QString(page.name));
        if (page.stage == ui::PageStage::Built) {
            ++built;
            EXPECT_TRUE(registered) << page.name.data() << " is opened directly and must be registered";
        } else {
            // Every stage other than Built lands here, so registering a page and marking it Built
            // have to happen in the same change.
            EXPECT_FALSE(registered) << page.name.data() << " is registered: mark it Built in the list";
        }
    }
    // The loop alone would also pass on an empty list or one with nothing marked Built. This is a
    // floor, so adding pages needs no edit, while fewer than 22 fails.
    EXPECT_GE(built, 22);
    // The alarm's "view" opens the kitchen display by its one id.
    EXPECT_TRUE(pages.contains(ui::pages::kitchen));
    // The loop looks up listed names only, so an id registered outside the list needs a check of
    // its own.
    EXPECT_FALSE(pages.contains(u"kitchenMonitor"_s)) << "the kitchen display has one id";
}
