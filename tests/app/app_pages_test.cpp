// The program's own page registrations: every page id of the list marked built names a
// registered page, and none marked for later is registered behind the list's back.

#include "core/docstore/firebase_firestore.h"
#include "app/app_pages.h"
#include "data/runtime/legacy_runtime.h"
#include "core/tables/seat_ticker.h"
#include "ui/signin/signin_services.h"

#include "ui/kit/page_registry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AppPages, EveryBuiltPageIsRegisteredAndNoLaterOneIs)
{
    ui::PageRegistry pages;
    core::SeatTicker ticker;
    const ui::SignInServices signInServices;
    data::LegacyRuntime runtime;
    app::registerPages(pages, runtime, core::FirebaseFirestore::instance(), ticker, signInServices);
    int built = 0;
    for (const ui::pages::Listed &page : ui::pages::listed) {
        const bool registered = pages.contains(QString(page.name));
        if (page.stage == ui::PageStage::Built) {
            ++built;
            EXPECT_TRUE(registered) << page.name.data() << " is opened directly and must be registered";
        } else {
            EXPECT_FALSE(registered) << page.name.data() << " is registered: mark it Built in the list";
        }
    }
    EXPECT_GE(built, 22);
    // The alarm's "view" opens the kitchen display by its one id.
    EXPECT_TRUE(pages.contains(ui::pages::kitchen));
    EXPECT_FALSE(pages.contains(u"kitchenMonitor"_s)) << "the kitchen display has one id";
}
