/*
 * Registers the settings pages: general settings, zones, quarantine, shop configuration, tax and
 * branches. The factories look up the shop's repository, the rights and the currency code when a
 * page is opened. The general settings page can also be opened from the counter, whose own
 * preferences then take precedence over those of the runtime.
 */
#include "app/area_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/counter/counter_prefs.h"
#include "core/counter/device_settings.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/print/transport/system_printing.h"
#include "core/staff/till_staff.h"
#include "data/orders/order_maintenance.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/printing/printing_services.h"
#include "ui/settings/branch_management_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/tax_settings_screen.h"
#include "ui/settings/zone_settings_page.h"
#include "ui/shopconfig/location_source.h"
#include "ui/shopconfig/shop_config_dialog.h"
#include "ui/sync/quarantine_screen.h"

namespace app {

void registerSettingsPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    const core::TillStaff &staff = services.staff;
    ui::ShellNotifiers &notifiers = services.notifiers;
    core::ShopFinance &finance = services.finance;
    // Copied as a pointer at registration, unlike the services held by reference, so replacing the
    // opener in the printing services later does not reach the shop configuration page. The same
    // goes for `location` below.
    core::UrlOpener *urls = services.printing.urls;
    base::Clock &clock = services.clock;
    ui::LocationSource *location = services.tools.location;
    data::NetImageCache &netImages = services.tools.netImages;
    pages.add(ui::pages::settings,
            [&staff, &notifiers, &runtime, &finance, sounds = services.soundPlayers](
                    const ui::ShopArgs &args) -> QWidget * {
                // The rights are worked out once per opening; a permission changed while the page
                // is open takes effect the next time it is opened.
                ui::SettingsScreen::Rights rights;
                rights.editShop = staff.perms.can(QStringLiteral("settings.shop"));
                rights.setUpPrinters = staff.perms.can(QStringLiteral("printer.setup"));
                // The values as the counter holds them, else as it would read them.
                ui::SettingsServices services;
                services.notifiers = &notifiers;
                services.currency = finance.code();
                // Both the tools and their `prefs` may be missing, and either gap leads to the
                // runtime's preferences. This has to be set before `held` is worked out, which may
                // read from it.
                services.prefs = args.counterTools && args.counterTools->prefs
                        ? args.counterTools->prefs
                        : &runtime.prefs();
                // `counterPrefs` is an optional callback that gives the values the counter holds
                // now. Without it they are read from the preferences chosen above, so a counter
                // that supplies `prefs` but no callback is still read from its own preferences.
                const core::CounterPrefs held = args.counterTools && args.counterTools->counterPrefs
                        ? args.counterTools->counterPrefs()
                        : core::CounterPrefs::read(*services.prefs);
                services.inputs = {core::newOrderSoundChoices(), held.notificationSound,
                        held.pointValue, held.autoPrint, held.printerSize};
                services.sounds = sounds;
                // These are handed over as functions and not called here; opening the page starts
                // neither the repair nor the image stripping.
                services.repairOrders = &data::backfillOrderDateMs;
                services.stripImages = &data::stripOrderImagesInCloud;
                return new ui::SettingsScreen(rights, args, std::move(services));
            });
    pages.add(ui::pages::zoneSettings,
            [&docs, &runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
                return new ui::ZoneSettingsPage(args.user.shopId,
                        data::ZoneSettingsStore(runtime.prefs(), docs), finance.code(), clock);
            });
    pages.add(ui::pages::quarantine, [&runtime](const ui::ShopArgs &args) -> QWidget * {
        return new ui::QuarantineScreen(
                runtime.repoFor(args.user.shopId).localDb(), args.user.shopId);
    });
    pages.add(ui::pages::shopConfig, [&runtime, &finance, &clock, &netImages, location, urls](const ui::ShopArgs &args) -> QWidget * {
        // An empty shop id gives a null repository instead of asking the runtime for a shop
        // without an id, so the dialog can be made before a shop is known.
        data::PosRepository *repo = !args.user.shopId.isEmpty()
                ? &runtime.repoFor(args.user.shopId)
                : nullptr;
        return new ui::ShopConfigDialog(runtime.prefs(), repo, clock, finance,
                ui::ShopConfigTools{location, urls,
                        [](QWidget *page) { return std::make_unique<ui::FileDialogImagePicker>(page); }, args,
                        &netImages});
    });
    // Gets `finance` itself, where the zone page gets only the currency code as it is at opening.
    pages.add(ui::pages::taxSettings, [&runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
        return new ui::TaxSettingsScreen(runtime.repoFor(args.user.shopId), clock, finance);
    });
    pages.add(ui::pages::branchManagement, [&notifiers, &runtime](const ui::ShopArgs &args) -> QWidget * {
        return new ui::BranchManagementScreen(runtime.repoFor(args.user.shopId), notifiers.locale);
    });
}

} // namespace app
