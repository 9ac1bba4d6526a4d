/*
 * Registers the pages for online orders, storefront settings, assisted orders, order shipping
 * edits and delivery monitoring. Each registered factory runs when its page is opened, so the
 * shop, the cashier and the permissions are looked up then and not at registration. The storefront
 * settings and online orders factories share one desk object, which hands out storefront clients
 * and prints parcel labels. The orders screen gets callbacks that open further pages and pass them
 * the same desk's client, so those pages work through the client the orders page would use for
 * that server address.
 */
#include "app/area_pages.h"

#include "app/document_pages.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "core/common/field_reader.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/print_compat_io.h"
#include "core/print/transport/system_printing.h"
#include "core/staff/till_staff.h"
#include "data/images/net_image_cache.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "data/storefront/storefront_api.h"
#include "ui/delivery/delivery_monitor_screen.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/kit/pages/bill_args.h"
#include "ui/kit/pages/live_pages.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/online/label_print_sheet.h"
#include "ui/online/online_assist_screen.h"
#include "ui/online/online_order_edit_screen.h"
#include "ui/online/online_orders_screen.h"
#include "ui/printing/printing_services.h"
#include "ui/storefront/storefront_settings_screen.h"

#include <QNetworkAccessManager>

namespace app {

namespace {

// What the online pages share for as long as the registry lives: one storefront client per
// server address (work a closed page started still finishes on it) and the parcel-label
// printing, made at the first print over the printing set as it is then.
class OnlineDesk
{
public:
    OnlineDesk(data::LegacyRuntime &runtime, const ui::PrintingServices &printing)
        : _runtime(runtime)
        , _printing(printing)
    { }

    data::StorefrontApi &storefront()
    {
        // The address is asked for on each call, so a changed server gets its own client while
        // references to the earlier one stay valid: the map owns clients through pointers and
        // nothing here erases them.
        const QString server = _runtime.serverUrl();
        std::unique_ptr<data::StorefrontApi> &api = _byServer[server];
        // A new address first gets an empty entry. If making the client throws, the entry stays
        // empty and the next call tries again.
        if (!api)
            api = std::make_unique<data::StorefrontApi>(server, _runtime.serverAccess().token, _network);
        return *api;
    }

    void printLabels(QWidget *from, QList<core::ShippingLabel> labels)
    {
        // The test is on the part that is made last. If one of the constructors throws, `_labels`
        // is still empty and the next print builds the whole set again.
        if (!_labels) {
            _system = std::make_unique<core::PrintSystem>(_printing.system());
            _receipts = std::make_unique<core::BluetoothPrintService>(_printing.printContext());
            _labels = std::make_unique<core::SystemLabelOutput>(*_system, *_receipts);
        }
        ui::showLabelPrintDialog(from, std::move(labels), *_printing.prefs, *_labels);
    }

private:
    data::LegacyRuntime &_runtime;
    const ui::PrintingServices &_printing;
    // The clients are built over this manager, so it is declared before `_byServer` and is
    // destroyed after them.
    QNetworkAccessManager _network;
    std::map<QString, std::unique_ptr<data::StorefrontApi>> _byServer;
    // The label output refers to the two objects declared before it; members are destroyed in
    // reverse order, so it goes first.
    std::unique_ptr<core::PrintSystem> _system;
    std::unique_ptr<core::BluetoothPrintService> _receipts;
    std::unique_ptr<core::SystemLabelOutput> _labels;
};

QWidget *makeOnlineOrdersScreen(data::LegacyRuntime &runtime,
        const std::shared_ptr<OnlineDesk> &desk, const core::ShopUser &user,
        const core::ActiveCashier &active, const core::ShopFinance &finance, base::Clock &clock,
        core::UrlOpener *urls, data::NetImageCache *images)
{
    // Empty both when nobody has switched in and when the switched cashier has no name; either way
    // the signed-in user's name is used below. With user "Noy" and switched cashier "Kham" the
    // name is "Kham", and without a switch it is "Noy".
    const QString cashier = active.switched() ? active.name() : QString();
    // The admin flag comes from the signed-in user's role, so a cashier switch changes the acting
    // name but not this right. The client is the one for the server address at the time the page
    // is made.
    ui::OnlineOrdersModel::Context context{runtime.repoFor(user.shopId), desk->storefront(),
            clock, finance, cashier.isEmpty() ? user.name : cashier,
            user.role == QLatin1String("Admin"), images, urls};
    ui::OnlineOrdersScreen::Openers openers;
    const ui::ShopArgs args{user, std::nullopt};
    openers.settings = [args](QWidget *from) {
        ui::openPageOrPlaceholder(from, ui::pages::storefrontSettings, QStringLiteral("ຕັ້ງຄ່າໜ້າຮ້ານ"), args);
    };
    // The openers run after this function has returned, so they copy this pointer and their own
    // share of `desk` instead of referring to locals.
    data::PosRepository *repo = &runtime.repoFor(user.shopId);
    openers.printLabels = [desk](QWidget *from, QList<core::ShippingLabel> labels) {
        desk->printLabels(from, std::move(labels));
    };
    openers.assist = [repo, desk, images, urls](QWidget *from, QString shopUrl) {
        ui::OnlineAssistArgs assist;
        assist.images = images;
        assist.urls = urls;
        assist.printLabel = [repo, desk, shopUrl](QWidget *page, const base::Json &order) {
            // Both documents are read at each print, so a label shows the shop's settings as they
            // are then. A shop without a storefront document prints with an empty object in its
            // place.
            const base::Json storefront =
                    repo->documents()
                            .doc(QStringLiteral("config"), QStringLiteral("storefront"))
                            .value_or(base::Json::object());
            desk->printLabels(page,
                    {core::shippingLabelFor(
                            order, repo->documents().shopConfig(), storefront, shopUrl)});
        };
        // Asked for when the assist page opens, not when the orders page was made, so it follows a
        // server address changed in between.
        assist.api = &desk->storefront();
        assist.shopName = base::jAnyText(repo->documents().shopConfig(), "shopName");
        assist.picker = [](QWidget *page) { return std::make_unique<ui::FileDialogImagePicker>(page); };
        ui::openPageOrPlaceholder(from, ui::pages::onlineAssist, QStringLiteral("ສ້າງອໍເດີແທນລູກຄ້າ"), assist);
    };
    openers.live = [repo, desk](QWidget *from) {
        ui::openPageOrPlaceholder(from, ui::pages::liveHome, QStringLiteral("ໄລບ໌ CF"),
                ui::LiveHomeArgs{repo, &desk->storefront()});
    };
    return new ui::OnlineOrdersScreen(std::move(context), std::move(openers));
}

// The delivery monitor of the user's shop, acting as the PIN-switched cashier (else the user)
// in the open shift. Its bill button opens the bill dialog.
QWidget *makeDeliveryMonitor(data::LegacyRuntime &runtime, const core::ShopUser &user,
        const core::TillStaff &staff, const ui::LocaleNotifier &locale,
        const core::ShopFinance &finance, base::Clock &clock, core::UrlOpener &urls)
{
    data::PosRepository &repo = runtime.repoFor(user.shopId);
    std::optional<QString> shiftId;
    // The first shift whose `isOpen` is exactly true wins: with A closed and B and C open, the
    // result is B. With no open shift `shiftId` stays empty and the monitor still opens.
    for (const base::Json &doc : repo.documents().docs(QStringLiteral("shifts"))) {
        if (core::FieldReader(doc).isExactlyTrue("isOpen")) {
            shiftId = core::FieldReader(doc).optText("id");
            break;
        }
    }
    const QString cashier = staff.cashier.switched() ? staff.cashier.name() : QString();
    // The name, the shift and the void right are fixed here for the life of the page; a later
    // cashier switch or shift change shows only on a page made afterwards.
    ui::DeliveryMonitorModel::Context context{repo, clock, finance,
            cashier.isEmpty() ? user.name : cashier, shiftId,
            staff.perms.can(QStringLiteral("sale.void"))};
    // The bill opens read-only, from the shop's store.
    return new ui::DeliveryMonitorScreen(std::move(context), [user](QWidget *from, const base::Json &order) {
        ui::BillArgs bill;
        bill.user = user;
        bill.orderId = base::jAnyText(order, "id");
        ui::openBillDialog(from, bill);
    }, locale, nullptr, &urls);
}

} // namespace

void registerOnlinePages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    const core::TillStaff &staff = services.staff;
    const ui::PrintingServices &printing = services.printing;
    ui::ShellNotifiers &notifiers = services.notifiers;
    core::ShopFinance &finance = services.finance;
    base::Clock &clock = services.clock;
    data::NetImageCache *images = &services.tools.netImages;
    // The factories that capture this pointer keep the desk alive once this function returns. The
    // orders screen's openers hold it too, so an open page can still use it.
    const auto desk = std::make_shared<OnlineDesk>(runtime, printing);
    pages.add(ui::pages::storefrontSettings,
            [&printing, &runtime, &finance, &clock, images, desk](const ui::ShopArgs &args) -> QWidget * {
                // Over the online desk's storefront client, which outlives the page.
                auto *screen = ui::StorefrontSettingsScreen::create(
                        runtime.repoFor(args.user.shopId), desk->storefront(),
                        clock, finance.code(), [](QWidget *page) {
                            return std::make_unique<ui::FileDialogImagePicker>(page);
                        });
                screen->setQrOutputs(storeQrOutputs(screen, printing));
                screen->setNetImages(images);
                return screen;
            });
    pages.add(ui::pages::onlineOrderEdit,
            [](const ui::OnlineOrderEditArgs &args, ui::PageDone<ui::OnlineOrderEditResult> done) -> QWidget * {
                // The client is a pointer that the opener of the page has to fill in. Refusing
                // here gives a clear error before the screen is built.
                if (!args.api)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("shipping edit without a client"));
                return new ui::OnlineOrderEditScreen(args, std::move(done));
            });
    // The two page ids lead to the same screen, so both get an identical factory. `printing.urls`
    // is dereferenced when the page is made and must be set by then.
    for (const auto id : {ui::pages::deliveryMonitor, ui::pages::delivery})
        pages.add(id,
                [&staff, &notifiers, &runtime, &finance, &printing, &clock](const ui::ShopArgs &args) -> QWidget * {
                    return makeDeliveryMonitor(
                            runtime, args.user, staff, notifiers.locale, finance, clock, *printing.urls);
                });
    pages.add(ui::pages::onlineAssist, [&finance](const ui::OnlineAssistArgs &args) -> QWidget * {
        if (!args.api)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("assisted order without a client"));
        return new ui::OnlineAssistScreen(args, finance.code());
    });
    pages.add(ui::pages::onlineOrders,
            [&staff, &runtime, &finance, &clock, &printing, images, desk](const ui::ShopArgs &args) -> QWidget * {
                return makeOnlineOrdersScreen(
                        runtime, desk, args.user, staff.cashier, finance, clock, printing.urls, images);
            });
}

} // namespace app
