/*
 * Registers the factories for the staff list, the staff permissions and the staff positions pages.
 * Registration only stores the lambdas; a screen is built when one is called with the page's
 * arguments, and that is when the shop's repository is looked up by id. The staff list gets the
 * most wiring: a bundle of hooks and session facts gathered at build time, some of which are
 * called later from the open page.
 */
#include "app/area_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "core/staff/till_staff.h"
#include "data/runtime/legacy_runtime.h"
#include "data/staff/staff_api.h"
#include "data/store/pos_repository.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/signin/signin_services.h"
#include "ui/staff/staff_permissions_screen.h"
#include "ui/staff/staff_positions_screen.h"
#include "ui/staff/staff_screen.h"
#include "ui/staff_login/add_staff_dialog.h"

#include <QNetworkAccessManager>

namespace app {

void registerStaffPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    const core::TillStaff &staff = services.staff;
    const ui::SignInServices &signIn = services.signIn;
    core::FirebaseAuth &staffAuth = services.staffAuth;
    base::Clock &clock = services.clock;
    QNetworkAccessManager &staffNetwork = services.tools.staffNetwork;
    pages.add(ui::pages::staff, [&docs, &signIn, &staffAuth, &staff, &runtime, &staffNetwork](const ui::ShopArgs &args) -> QWidget * {
        ui::StaffScreenTools tools;
        // Address and token are read when the hook is called, not when the page is built, so a
        // StaffApi made later uses the values the runtime has then.
        tools.api = [&runtime, &staffNetwork] {
            return std::make_unique<data::StaffApi>(
                    runtime.serverUrl(), runtime.serverAccess().token, staffNetwork);
        };
        const core::FirebaseAuth *auth = signIn.auth;
        // False with no auth, no session or any role text other than exactly "Admin". This asks
        // the signed-in session's record, while the permissions page below compares the role in
        // its page arguments.
        tools.sessionAdmin = auth && auth->session() && base::jAnyText(auth->session()->record, "role") == u"Admin";
        tools.myUid = auth && auth->currentUser() ? auth->currentUser()->uid : QString();
        const QString shopId = args.user.shopId;
        // The shop id is captured by value because this hook outlives both the factory call and
        // its args. The audit is fetched once, as the page is built, and shared by each dialog
        // opened from it.
        tools.addStaff = [shopId, &docs, &staffAuth, audit = runtime.audit()](QWidget *context) {
            auto *dialog = new ui::AddStaffDialog(shopId, docs, staffAuth, audit);
            dialog->open(context);
        };
        tools.args = args;
        tools.pinKeys = signIn.pinKeys;
        return new ui::StaffScreen(
                runtime.root(), runtime.repoFor(shopId), shopId, staff.perms, tools);
    });
    pages.add(ui::pages::staffPermissions, [&staff, &runtime, &clock](const ui::StaffPermsArgs &args) -> QWidget * {
        return new ui::StaffPermissionsScreen(runtime.repoFor(args.shop.user.shopId), args.uid,
                args.name, args.role, args.position, args.shop.user.role == u"Admin", clock,
                staff.perms);
    });
    pages.add(ui::pages::staffPositions, [&runtime, &clock](const ui::ShopArgs &args) -> QWidget * {
        return new ui::StaffPositionsScreen(runtime.repoFor(args.user.shopId), clock, args);
    });
}

} // namespace app
