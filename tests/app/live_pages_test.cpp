// The live-selling pages as the program registers them: a live chosen on the home opens its
// control page, and the home reads again when that page closes.

#include "core/auth/firebase_auth.h"
#include "support/money_values.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "app/app_pages.h"
#include "core/staff/till_staff.h"
#include "core/tables/seat_ticker.h"
#include "data/runtime/legacy_runtime.h"

#include "data/storefront/live_api.h"
#include "data/storefront/storefront_api.h"
#include "support/page_tools.h"
#include "support/server_process.h"
#include "ui/kit/pages/live_pages.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/print_set.h"
#include "ui/printing/printing_services.h"
#include "ui/signin/signin_services.h"
#include "ui/storefront/live_control_model.h"
#include "ui/storefront/live_control_screen.h"
#include "ui/storefront/live_home_screen.h"
#include "ui/storefront/storefront_root_fixture.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QToolButton>

namespace {

// Adds to the storefront fixture the services that page registration takes, so the tests reach the
// screens through the program's own registry instead of constructing them. The root window, clock,
// random source and shop come from the base fixture.
class LivePagesTest : public storefronttest::StorefrontRootTest
{
protected:
    core::SeatTicker ticker{clock}; // the pages' live seat clocks
    ui::PrintingServices printingServices = uitest::onThisComputer({}); // the live pages print nothing
    ui::CounterShared counterShared;
    core::ShopFinance finance;
    testsupport::OwnPageTools pageTools;

    // The registered home over `client`, pushed and read once (no live open yet).
    ui::LiveHomeScreen *openHome(storefronttest::LiveServerClient &client)
    {
        app::registerPages(pages,
                {runtime, firestore, ticker, staff, signInServices, staffAuth, printingServices, counterShared, notifiers,
                        finance, clock, random, pageTools.tools});
        // The home receives a pointer into the caller's client, so the client must stay alive for
        // as long as the home reads through it.
        root->navigator()->push(pages.make(ui::pages::liveHome, ui::LiveHomeArgs{shop, &client.storefront}));
        auto *home = qobject_cast<ui::LiveHomeScreen *>(root->navigator()->top());
        // A null home ends the condition before the wait, and the caller's ASSERT_TRUE then stops
        // the test. The start button appearing is the sign that the page has filled itself.
        EXPECT_TRUE(home && testsupport::spinUntil([home] {
            return home->findChild<QPushButton *>(QStringLiteral("liveHomeStart")) != nullptr;
        }));
        return home;
    }

    // Members are built in this order: signInServices takes the address of staff, and staffAuth is
    // made from auth.
    core::TillStaff staff;
    const ui::SignInServices signInServices{.staff = &staff}; // no sign-in page is opened here
    core::FirebaseFirestore firestore;
    core::FirebaseAuth auth;
    core::FirebaseAuth staffAuth{QStringLiteral("tempStaffCreate"), auth};
    ui::ShellNotifiers notifiers;
    data::LegacyRuntime runtime; // nor a page over the runtime
    // Declared last, so the registry is destroyed before the services above that registration was
    // given.
    ui::PageRegistry pages;
};

} // namespace

// Follows one live through refresh, open, close and return, changing it through the API each time
// so that the home can learn of it only by reading.
TEST_F(LivePagesTest, ChosenLiveOpensItsControlPageAndTheHomeReadsAgainAfter)
{
    storefronttest::LiveServerClient client;
    data::LiveApi &live = client.live;
    ui::Navigator *nav = root->navigator();
    ui::LiveHomeScreen *home = openHome(client);
    ASSERT_TRUE(home);

    // A live opened elsewhere shows after a refresh.
    const core::LiveDetail d = testsupport::run(
            live.create(QString(), {core::LiveItemInput{QStringLiteral("p1"), -1, 1, 1000, QStringLiteral("A1")}}, 24, 0, false));
    home->findChild<QToolButton *>(QStringLiteral("liveHomeRefresh"))->click();
    ASSERT_TRUE(testsupport::spinUntil([home] { return home->findChild<QPushButton *>(QStringLiteral("liveHomeOpen")); }));
    home->findChild<QPushButton *>(QStringLiteral("liveHomeOpen"))->click();
    auto *control = qobject_cast<ui::LiveControlScreen *>(nav->top());
    ASSERT_TRUE(control) << "the control page, not a placeholder";
    EXPECT_EQ(control->model().key(), d.key());
    // The key is there as soon as the page opens, but the live itself arrives from the server
    // later, hence the wait.
    ASSERT_TRUE(testsupport::spinUntil([control] { return control->model().live().has_value(); }));

    // Closed behind the control page's back, so the home's list is out of date until it reads
    // again.
    testsupport::run(live.close(d.key()));
    nav->pop();
    // Carries out pending deleteLater calls now, so a popped page waiting for deletion is gone
    // before the home is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The object name ends in this live's key, so an entry for another live cannot satisfy the
    // wait.
    ASSERT_TRUE(testsupport::spinUntil(
            [home, &d] { return home->findChild<QPushButton *>(QStringLiteral("liveHomePast-") + d.key()) != nullptr; }))
            << "the home read the closed live";
}

#include "ui/storefront/live_setup_screen.h"

TEST_F(LivePagesTest, ANewLiveOpensInItsControlPageOnceTheSetupPageHasGone)
{
    storefronttest::LiveServerClient client;
    ui::Navigator *nav = root->navigator();
    ui::LiveHomeScreen *home = openHome(client);
    ASSERT_TRUE(home);
    home->startLive();
    auto *setup = qobject_cast<ui::LiveSetupScreen *>(nav->top());
    ASSERT_TRUE(setup);
    // Puts the product straight into the setup page, without going through a picker; save() then
    // runs to its end before anything is checked.
    setup->addPicked(core::Product(QStringLiteral("p1"), QStringLiteral("ຈອກ"), testmoney::kip(1000), QStringLiteral("Other"), QString()), {});
    testsupport::run(setup->save());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *control = qobject_cast<ui::LiveControlScreen *>(nav->top());
    ASSERT_TRUE(control);
    // A setup page left under the control page would make this 4.
    EXPECT_EQ(nav->count(), 3) << "the root, the home and the control page: the setup page is gone";
    ASSERT_TRUE(testsupport::spinUntil([control] { return control->model().live().has_value(); }));
    EXPECT_TRUE(control->model().live()->isOpen());
}

