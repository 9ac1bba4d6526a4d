#include "app/app_pages.h"

#include "app/admin_page.h"

#include "app/dashboard_pages.h"
#include "app/rent_page.h"
#include "app/tickets_page.h"
#include "app/document_pages.h"
#include "app/report_services.h"
#include "app/shop_pictures.h"
#include "app/stock_pages.h"
#include "app/table_monitor_page.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/random.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "core/shop/shop_prefs.h"
#include "data/catalogue/shop_category_store.h"
#include "data/catalogue/shop_product_watch.h"
#include "data/catalogue/variant_sales_reader.h"
#include "data/images/image_pick.h"
#include "data/images/image_picker.h"
#include "data/membership/member_book.h"
#include "data/purchasing/purchasing_api.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "data/tables/zone_settings.h"
#include "ui/backdated/backdated_sale_screen.h"
#include "ui/backoffice/shift_history_screen.h"
#include "core/common/field_reader.h"
#include "core/counter/counter_prefs.h"
#include "core/counter/device_settings.h"
#include "data/orders/order_maintenance.h"
#include "ui/services/qt_sound_player.h"
#include "core/print/bluetooth_print_service.h"
#include "core/staff/till_staff.h"
#include "core/tables/table_prefs.h"
#include "ui/catalogue/category_manager_screen.h"
#include "ui/catalogue/expiry_screen.h"
#include "ui/catalogue/variant_sales_screen.h"
#include "ui/expenses/expense_screen.h"
#include "ui/imports/excel_import_screen.h"
#include "ui/ingredients/ingredient_screen.h"
#include "ui/labels/brand_catalog_screen.h"
#include "ui/labels/label_print_screen.h"
#include "ui/checkout/pending_payment_screen.h"
#include "ui/holds/hold_list_context.h"
#include "ui/holds/hold_list_screen.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/kitchen/kitchen_monitor_screen.h"
#include "ui/members/debt_screen.h"
#include "ui/members/member_screen.h"
#include "ui/menu/menu_editor_screen.h"
#include "ui/games/lucky_wheel_screen.h"
#include "ui/games/reward_management_screen.h"
#include "ui/games/slot_machine_screen.h"
#include "ui/onboarding/onboarding_pictures.h"
#include "ui/onboarding/onboarding_screen.h"
#include "ui/pos/pos_screen.h"
#include "ui/printing/settings/doc_printer_settings_screen.h"
#include "ui/printing/printing_services.h"
#include "core/print/pages/doc_printer.h"
#include "ui/printing/settings/label_printer_settings_screen.h"
#include "ui/printing/settings/print_roles_screen.h"
#include "ui/printing/printing_services.h"
#include "ui/printing/settings/printer_settings_screen.h"
#include "ui/promotions/promotion_management_dialog.h"
#include "ui/reports/change_history_screen.h"
#include "ui/reports/commission_report_screen.h"
#include "ui/reports/local_data_screen.h"
#include "ui/reports/staff_sales_screen.h"
#include "ui/purchasing/purchasing_screen.h"
#include "ui/agri/agri_buying_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/zone_settings_page.h"
#include "ui/kit/page_registry.h"
#include "ui/kit/shell_notifiers.h"
#include "ui/kit/bill_args.h"
#include "ui/kit/live_pages.h"
#include "ui/kit/placeholder_page.h"
#include "core/print/transport/system_printing.h"
#include "ui/shopconfig/location_source.h"
#include "ui/shopconfig/shop_config_dialog.h"
#include "ui/settings/branch_management_screen.h"
#include "ui/settings/tax_settings_screen.h"
#include "ui/staff/staff_permissions_screen.h"
#include "ui/staff/staff_screen.h"
#include "ui/staff_login/add_staff_dialog.h"
#include "data/staff/staff_api.h"
#include "core/auth/firebase_auth.h"
#include "base/json_reader.h"
#include "base/log.h"
#include <QNetworkAccessManager>

#include <map>
#include <memory>
#include "ui/staff/staff_positions_screen.h"
#include "ui/signin/cloud_login_screen.h"
#include "ui/signin/shop_sign_up_screen.h"
#include "ui/storefront/storefront_settings_screen.h"
#include "ui/online/online_orders_screen.h"
#include "ui/delivery/delivery_monitor_screen.h"
#include "ui/online/online_order_edit_screen.h"
#include "ui/online/online_assist_screen.h"
#include "ui/online/label_print_sheet.h"
#include "ui/printing/printing_services.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/print_compat_io.h"
#include "data/storefront/storefront_api.h"
#include "data/images/net_image_cache.h"
#include <QNetworkAccessManager>
#include "ui/sync/quarantine_screen.h"
#include "ui/tables/table_qr_screen.h"

#include <QPointer>
#include <QVBoxLayout>

namespace app {

namespace {

// The wizard's pictures from a file dialog: the logo as an inline JPEG at most 300 wide, the
// payment QR as the picked file's path.
class FilePictures final : public ui::OnboardingPictures
{
public:
    void setParent(QWidget *parent) { _parent = parent; }

    QCoro::Task<std::optional<QString>> pickLogo() override
    {
        ui::FileDialogImagePicker picker(_parent);
        co_return co_await data::pickImageAsBase64(&picker, 300);
    }
    QCoro::Task<std::optional<QString>> pickQr() override
    {
        ui::FileDialogImagePicker picker(_parent);
        const auto file = co_await picker.pickImage(data::PickSource::Gallery);
        if (!file)
            co_return std::nullopt;
        co_return data::xfileToStoredPath(*file);
    }

private:
    QPointer<QWidget> _parent;
};

FilePictures &filePictures()
{
    static FilePictures pictures;
    return pictures;
}

// The counter's services over the runtime for the signed-in shop, or none before the runtime
// started (only the screen's bar then shows).
ui::CounterServices counterServices(data::LegacyRuntime &runtime, const QString &shopId, core::FirebaseFirestore &docs,
        const ui::CounterShared &shared)
{
    ui::CounterServices s;
    try {
        s.repo = &runtime.repoFor(shopId);
        s.prefs = &runtime.prefs();
        s.clock = &base::Clock::system();
        s.random = &base::Random::secure();
        s.docs = &docs;
        s.server = runtime.serverAccess();
        s.shared = shared;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("PosScreen: no runtime for the counter: ") + base::errorText(e));
        s = {};
    }
    return s;
}

// The expense book, recording as the acting cashier (else the signed-in user) in the open
// shift's branch.
QWidget *makeExpenseScreen(data::LegacyRuntime &runtime, const core::ShopUser &user,
        const core::ActiveCashier &active, const core::ShopFinance &finance)
{
    data::PosRepository &repo = runtime.repoFor(user.shopId);
    std::optional<QString> branchId;
    for (const base::Json &doc : repo.documents().docs(QStringLiteral("shifts"))) {
        if (core::FieldReader(doc).isExactlyTrue("isOpen")) {
            branchId = core::FieldReader(doc).optText("branchId");
            break;
        }
    }
    const QString cashier = active.name();
    ui::ExpenseScreen::Services services{repo, base::Clock::system(), runtime.prefs(), finance,
            []() -> QCoro::Task<std::optional<QString>> {
                ui::FileDialogImagePicker picker(nullptr);
                auto pick = data::pickImageAsBase64(&picker, 700, 70);
                co_return co_await pick;
            }};
    return new ui::ExpenseScreen(std::move(services), cashier.isEmpty() ? user.name : cashier, branchId);
}

// A game's page: the game itself, so its back arrow and Escape find it on top of the
// navigator. The member book its services read lives with it: a last child of the game lets
// it go once the game and its other parts are gone.
QWidget *gamePage(data::LegacyRuntime &runtime, const core::ShopUser &user, ui::GameSounds *sounds,
        const core::ShopFinance &finance,
        const std::function<QWidget *(ui::GameServices)> &makeGame)
{
    auto book = std::make_unique<data::MemberBook>(
            runtime.repoFor(user.shopId), base::Clock::system(), finance.code());
    QWidget *game = makeGame(
            ui::GameServices{*book, base::Clock::system(), base::Random::secure(), sounds});
    auto *keeper = new QObject(game);
    QObject::connect(keeper, &QObject::destroyed, [owned = book.release()] { delete owned; });
    return game;
}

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
        const QString server = _runtime.serverUrl();
        std::unique_ptr<data::StorefrontApi> &api = _byServer[server];
        if (!api)
            api = std::make_unique<data::StorefrontApi>(server, _runtime.serverAccess().token, _network);
        return *api;
    }

    void printLabels(QWidget *from, QList<core::ShippingLabel> labels)
    {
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
    QNetworkAccessManager _network;
    std::map<QString, std::unique_ptr<data::StorefrontApi>> _byServer;
    std::unique_ptr<core::PrintSystem> _system;
    std::unique_ptr<core::BluetoothPrintService> _receipts;
    std::unique_ptr<core::SystemLabelOutput> _labels;
};

// The network pictures of the online pages: the process's one cache.
data::NetImageCache *onlineNetImages()
{
    return &netImages();
}

QWidget *makeOnlineOrdersScreen(data::LegacyRuntime &runtime,
        const std::shared_ptr<OnlineDesk> &desk, const core::ShopUser &user,
        const core::ActiveCashier &active, const core::ShopFinance &finance)
{
    const QString cashier = active.switched() ? active.name() : QString();
    data::NetImageCache *images = onlineNetImages();
    ui::OnlineOrdersModel::Context context{runtime.repoFor(user.shopId), desk->storefront(),
            base::Clock::system(), finance, cashier.isEmpty() ? user.name : cashier,
            user.role == QLatin1String("Admin"), images};
    ui::OnlineOrdersScreen::Openers openers;
    const ui::ShopArgs args{user, std::nullopt};
    openers.settings = [args](QWidget *from) {
        ui::openPageOrPlaceholder(from, ui::pages::storefrontSettings, QStringLiteral("ຕັ້ງຄ່າໜ້າຮ້ານ"), args);
    };
    data::PosRepository *repo = &runtime.repoFor(user.shopId);
    openers.printLabels = [desk](QWidget *from, QList<core::ShippingLabel> labels) {
        desk->printLabels(from, std::move(labels));
    };
    openers.assist = [repo, desk, images](QWidget *from, QString shopUrl) {
        ui::OnlineAssistArgs assist;
        assist.images = images;
        assist.printLabel = [repo, desk, shopUrl](QWidget *page, const base::Json &order) {
            const base::Json storefront =
                    repo->documents()
                            .doc(QStringLiteral("config"), QStringLiteral("storefront"))
                            .value_or(base::Json::object());
            desk->printLabels(page,
                    {core::shippingLabelFor(
                            order, repo->documents().shopConfig(), storefront, shopUrl)});
        };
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
        const core::ShopFinance &finance)
{
    data::PosRepository &repo = runtime.repoFor(user.shopId);
    std::optional<QString> shiftId;
    for (const base::Json &doc : repo.documents().docs(QStringLiteral("shifts"))) {
        if (core::FieldReader(doc).isExactlyTrue("isOpen")) {
            shiftId = core::FieldReader(doc).optText("id");
            break;
        }
    }
    const QString cashier = staff.cashier.switched() ? staff.cashier.name() : QString();
    ui::DeliveryMonitorModel::Context context{repo, base::Clock::system(), finance,
            cashier.isEmpty() ? user.name : cashier, shiftId,
            staff.perms.can(QStringLiteral("sale.void"))};
    // The bill opens read-only, from the shop's store.
    return new ui::DeliveryMonitorScreen(std::move(context), [user](QWidget *from, const base::Json &order) {
        ui::BillArgs bill;
        bill.user = user;
        bill.orderId = base::jAnyText(order, "id");
        ui::openBillDialog(from, bill);
    }, locale);
}

} // namespace

void registerPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    core::SeatTicker &ticker = services.ticker;
    const core::TillStaff &staff = services.staff;
    const ui::SignInServices &signIn = services.signIn;
    core::FirebaseAuth &staffAuth = services.staffAuth;
    const ui::PrintingServices &printing = services.printing;
    const ui::CounterShared &counter = services.counter;
    ui::ShellNotifiers &notifiers = services.notifiers;
    core::ShopFinance &finance = services.finance;
    ui::GameSounds *sounds = services.sounds;
    const auto desk = std::make_shared<OnlineDesk>(runtime, printing);
    pages.add(ui::pages::login, [&signIn](const ui::NoArgs &) { return new ui::CloudLoginScreen(signIn); });
    pages.add(ui::pages::docPrinterSettings, [&printing](const ui::ShopArgs &) { return new ui::DocPrinterSettingsScreen(printing); });
    pages.add(ui::pages::labelPrinterSettings,
            [&printing](const ui::ShopArgs &) { return new ui::LabelPrinterSettingsScreen(printing); });
    pages.add(ui::pages::printRoles, [&printing](const ui::ShopArgs &) { return new ui::PrintRolesScreen(printing); });
    pages.add(ui::pages::shopSignUp, [&signIn](const ui::NoArgs &) { return new ui::ShopSignUpScreen(signIn); });
    pages.add(ui::pages::pos, [&signIn, &counter, &runtime](const core::ShopUser &user) -> QWidget * {
        return new ui::PosScreen(user, signIn, counterServices(runtime, user.shopId, *signIn.docs, counter));
    });
    pages.add(ui::pages::pendingPayments,
            [&docs, &staff, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("awaiting payments without a shop"));
                return new ui::PendingPaymentScreen(args.user->shopId, finance.code(),
                        &runtime.repoFor(args.user->shopId), args.user->name, docs, staff.perms);
            });
    pages.add(
            ui::pages::backdatedSale, [&runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("back-dated sale without a shop"));
                return new ui::BackdatedSaleScreen(&runtime.repoFor(args.user->shopId),
                        args.user->name, finance.code(), base::Clock::system());
            });
    pages.add(ui::pages::kitchen, [&docs, &printing, &runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("kitchen display without a shop"));
        base::Prefs *prefs = nullptr;
        data::PosRepository *repo = nullptr;
        try {
            repo = &runtime.repoFor(args.user->shopId);
            prefs = &runtime.prefs();
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("kitchen: no runtime: ") + base::errorText(e));
        }
        return new ui::KitchenMonitorScreen(args.user->shopId, docs, prefs, repo, printing.relay);
    });
    pages.add(ui::pages::printerSettings,
            [&printing](const ui::ShopArgs &) { return new ui::PrinterSettingsScreen(printing); });
    registerTableMonitorPage(pages, runtime, docs, ticker, printing);
    registerStockPages(pages, runtime, docs, staff, printing, finance);
    registerRentPage(pages, runtime, staff.cashier, printing, finance);
    registerAdminPage(pages, runtime);
    registerDocumentPages(pages, runtime, printing, notifiers.shopId);
    pages.add(ui::pages::holds,
            [](const ui::HoldListContext &context) -> QWidget * { return new ui::HoldListScreen(context); });
    pages.add(ui::pages::onboarding, [&docs, &runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("onboarding without a shop"));
        auto *screen = new ui::OnboardingScreen(docs,
                args.user->shopId, &runtime.prefs(), &filePictures());
        filePictures().setParent(screen);
        return screen;
    });
    // The readers below are made once with the registry, over its `docs`.
    pages.add(ui::pages::expiryOverview,
            [products = std::make_shared<data::ShopProductWatch>(docs)](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("expiry overview without a shop"));
        return new ui::ExpiryScreen(args.user->shopId, *products);
    });
    pages.add(ui::pages::variantSales,
            [reader = std::make_shared<data::VariantSalesReader>(docs), &finance](
                    const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("sales by variant without a shop"));
                return new ui::VariantSalesScreen(args.user->shopId, finance.code(), *reader);
            });
    pages.add(ui::pages::promotions, [&runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("promotions without a shop"));
        data::PosRepository &repo = runtime.repoFor(args.user->shopId);
        const std::vector<core::Product> products = repo.catalogue().loadProducts();
        return new ui::PromotionManagementDialog(&repo,
                QList<core::Product>(products.begin(), products.end()), base::Clock::system(),
                finance.code());
    });
    pages.add(ui::pages::menuEditor,
            [](const ui::MenuEditorArgs &in, ui::PageDone<ui::MenuEditorResult> done) -> QWidget * {
                auto *editor = new ui::MenuEditorScreen(
                        core::MenuIdSet(in.ids.begin(), in.ids.end()), in.hidden, in.lang);
                QObject::connect(editor, &ui::MenuEditorScreen::closedWith, editor,
                        [done = std::move(done)](const ui::MenuEditorResult &result) {
                            if (done)
                                done(result);
                        });
                return editor;
            });
    pages.add(ui::pages::settings,
            [&staff, &notifiers, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                ui::SettingsScreen::Rights rights;
                rights.editShop = staff.perms.can(QStringLiteral("settings.shop"));
                rights.setUpPrinters = staff.perms.can(QStringLiteral("printer.setup"));
                // The values as the counter holds them, else as it would read them.
                ui::SettingsServices services;
                services.notifiers = &notifiers;
                services.currency = finance.code();
                services.prefs = args.counterTools && args.counterTools->prefs
                        ? args.counterTools->prefs
                        : &runtime.prefs();
                const core::CounterPrefs held = args.counterTools && args.counterTools->counterPrefs
                        ? args.counterTools->counterPrefs()
                        : core::CounterPrefs::read(*services.prefs);
                services.inputs = {core::newOrderSoundChoices(), held.notificationSound,
                        held.pointValue, held.autoPrint, held.printerSize};
                services.sounds = ui::QtSoundPlayer::factory();
                services.repairOrders = &data::backfillOrderDateMs;
                services.stripImages = &data::stripOrderImagesInCloud;
                return new ui::SettingsScreen(rights, args, std::move(services));
            });
    pages.add(ui::pages::categoryManager,
            [categories = std::make_shared<data::ShopCategoryStore>(docs)](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("categories without a shop"));
        return new ui::CategoryManagerScreen(args.user->shopId, *categories);
    });
    pages.add(ui::pages::zoneSettings,
            [&docs, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(
                            QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("zones without a shop"));
                return new ui::ZoneSettingsPage(args.user->shopId,
                        data::ZoneSettingsStore(runtime.prefs(), docs), finance.code());
            });
    pages.add(ui::pages::quarantine, [&runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("kept-aside records without a shop"));
        return new ui::QuarantineScreen(
                runtime.repoFor(args.user->shopId).localDb(), args.user->shopId);
    });
    pages.add(ui::pages::storefrontSettings,
            [&printing, &runtime, &finance, desk](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("storefront settings without a shop"));
                // Over the online desk's storefront client, which outlives the page.
                auto *screen = ui::StorefrontSettingsScreen::create(
                        runtime.repoFor(args.user->shopId), desk->storefront(),
                        base::Clock::system(), finance.code(), [](QWidget *page) {
                            return std::make_unique<ui::FileDialogImagePicker>(page);
                        });
                screen->setQrOutputs(storeQrOutputs(screen, printing));
                screen->setNetImages(onlineNetImages());
                return screen;
            });
    pages.add(ui::pages::onlineOrderEdit,
            [](const ui::OnlineOrderEditArgs &args, ui::PageDone<ui::OnlineOrderEditResult> done) -> QWidget * {
                if (!args.api)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("shipping edit without a client"));
                return new ui::OnlineOrderEditScreen(args, std::move(done));
            });
    for (const auto id : {ui::pages::deliveryMonitor, ui::pages::delivery})
        pages.add(id,
                [&staff, &notifiers, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                    if (!args.user)
                        throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                                QStringLiteral("delivery monitor without a shop"));
                    return makeDeliveryMonitor(
                            runtime, *args.user, staff, notifiers.locale, finance);
                });
    pages.add(ui::pages::onlineAssist, [&finance](const ui::OnlineAssistArgs &args) -> QWidget * {
        if (!args.api)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("assisted order without a client"));
        return new ui::OnlineAssistScreen(args, finance.code());
    });
    pages.add(ui::pages::onlineOrders,
            [&staff, &runtime, &finance, desk](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("online orders without a shop"));
                return makeOnlineOrdersScreen(runtime, desk, *args.user, staff.cashier, finance);
            });
    pages.add(ui::pages::localData, [&finance](const ui::ShopArgs &args) -> QWidget * {
        ReportServices *reports = ReportServices::installed();
        if (!args.user || !reports)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("local data without a shop"));
        return new ui::LocalDataScreen(
                reports->stats(), reports->orderCache(), args.user->shopId, finance.code());
    });
    registerDashboardPages(pages, runtime, docs, staff.perms, printing, notifiers.locale, finance);
    pages.add(ui::pages::expenses,
            [&staff, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(
                            QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("expenses without a shop"));
                return makeExpenseScreen(runtime, *args.user, staff.cashier, finance);
            });
    pages.add(ui::pages::shopConfig, [&runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
        data::PosRepository *repo = args.user && !args.user->shopId.isEmpty()
                ? &runtime.repoFor(args.user->shopId)
                : nullptr;
        // The device's position source, made once for the program's life.
        static const std::unique_ptr<ui::LocationSource> location = ui::LocationSource::platform();
        return new ui::ShopConfigDialog(runtime.prefs(), repo, base::Clock::system(), finance,
                ui::ShopConfigTools{location.get(), &core::UrlOpener::platform(),
                        [](QWidget *page) { return std::make_unique<ui::FileDialogImagePicker>(page); }, args,
                        onlineNetImages()});
    });
    pages.add(ui::pages::staff, [&docs, &signIn, &staffAuth, &staff, &runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("staff without a shop"));
        static QNetworkAccessManager staffNetwork;
        ui::StaffScreenTools tools;
        tools.api = [&runtime] {
            return std::make_unique<data::StaffApi>(
                    runtime.serverUrl(), runtime.serverAccess().token, staffNetwork);
        };
        const core::FirebaseAuth *auth = signIn.auth;
        tools.sessionAdmin = auth && auth->session() && base::jAnyText(auth->session()->record, "role") == u"Admin";
        tools.myUid = auth && auth->currentUser() ? auth->currentUser()->uid : QString();
        const QString shopId = args.user->shopId;
        tools.addStaff = [shopId, &docs, &staffAuth, audit = runtime.audit()](QWidget *context) {
            auto *dialog = new ui::AddStaffDialog(shopId, docs, staffAuth, audit);
            dialog->open(context);
        };
        tools.args = args;
        return new ui::StaffScreen(
                runtime.root(), runtime.repoFor(shopId), shopId, staff.perms, tools);
    });
    pages.add(ui::pages::taxSettings, [&runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("tax settings without a shop"));
        return new ui::TaxSettingsScreen(
                runtime.repoFor(args.user->shopId), base::Clock::system(), finance);
    });
    pages.add(ui::pages::branchManagement, [&notifiers, &runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("branches without a shop"));
        return new ui::BranchManagementScreen(runtime.repoFor(args.user->shopId), notifiers.locale);
    });
    pages.add(ui::pages::staffPermissions, [&staff, &runtime](const ui::StaffPermsArgs &args) -> QWidget * {
        if (!args.shop.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("staff permissions without a shop"));
        return new ui::StaffPermissionsScreen(runtime.repoFor(args.shop.user->shopId), args.uid,
                args.name, args.role, args.position, args.shop.user->role == u"Admin", base::Clock::system(),
                staff.perms);
    });
    pages.add(ui::pages::staffPositions, [&runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("staff positions without a shop"));
        return new ui::StaffPositionsScreen(
                runtime.repoFor(args.user->shopId), base::Clock::system(), args);
    });
    pages.add(ui::pages::tableQr, [&printing, &runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("table QR codes without a shop"));
        const core::TablePlan plan = core::readTablePlan(runtime.prefs());
        return new ui::TableQrScreen(printing, runtime.serverAccess().menuBaseUrl, args.user->shopId, plan.unitLabel,
                plan.tableNumbers,
                plan.zonesSaved ? plan.zones : QList<core::TableZone>{});
    });
    pages.add(ui::pages::agri, [&docs](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("crop buying without a shop"));
        return new ui::AgriBuyingScreen(docs, args.user->shopId, args.user->name, base::Clock::system());
    });
    pages.add(ui::pages::excelImport,
            [&staff, &runtime, &finance](const ui::ExcelImportArgs &args) -> QWidget * {
                if (args.shopId.isEmpty())
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("spreadsheet import without a shop"));
                return new ui::ExcelImportScreen(
                        {runtime.repoFor(args.shopId), staff.perms, finance}, args.categories);
            });
    pages.add(ui::pages::labelPrint, [&printing, &runtime](const ui::LabelPrintArgs &args) -> QWidget * {
        if (args.shopId.isEmpty())
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("label printing without a shop"));
        return new ui::LabelPrintScreen(
                {runtime.repoFor(args.shopId), printing, &shopImages()},
                args.categories);
    });
    pages.add(ui::pages::catalog, [&printing, &runtime](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("catalogue without a shop"));
        ui::BrandCatalogScreen::Input in;
        const std::optional<ui::CounterTools> &tools = args.counterTools;
        if (tools && tools->products) {
            in.products = tools->products();
        } else {
            const std::vector<core::Product> stored =
                    runtime.repoFor(args.user->shopId).catalogue().loadProducts();
            in.products = QList<core::Product>(stored.begin(), stored.end());
        }
        if (tools && tools->categories)
            in.categories = tools->categories();
        if (tools)
            in.openForSale = tools->openProductForSale;
        const base::Prefs &prefs = runtime.prefs();
        in.shopName = core::shopPrefs::shopName.read(prefs);
        in.phone = core::shopPrefs::shopPhone.read(prefs).value_or(QString());
        in.logo = core::shopPrefs::shopLogoPath.read(prefs).value_or(QString());
        return new ui::BrandCatalogScreen({printing, nullptr, &shopImages()}, std::move(in));
    });
    pages.add(ui::pages::ingredients,
            [&staff, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(
                            QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("ingredients without a shop"));
                const QString cashier = staff.cashier.name();
                return new ui::IngredientScreen(
                        {runtime.repoFor(args.user->shopId), runtime.prefs(), base::Clock::system(),
                                finance},
                        cashier.isEmpty() ? args.user->name : cashier);
            });
    registerTicketsPages(pages, runtime, ticker, staff, printing, finance);
    pages.add(ui::pages::purchasing,
            [&printing, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(
                            QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("purchasing without a shop"));
                auto api = std::make_unique<data::PurchasingApi>(runtime.serverUrl(),
                        args.user->shopId, runtime.serverAccess().token, runtime.prefs(),
                        base::Clock::system());
                auto *screen = new ui::PurchasingScreen(runtime.repoFor(args.user->shopId),
                        std::move(api), base::Clock::system(), finance.code());
                screen->setPrinter([&printing](core::PageDocument doc, QString job) {
                    return core::printDocumentPdf(
                            std::move(doc), std::move(job), printing.system());
                });
                return screen;
            });
    pages.add(ui::pages::staffSales, [&runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("staff sales without a shop"));
        return new ui::StaffSalesScreen(
                runtime.repoFor(args.user->shopId), finance.code(), base::Clock::system());
    });
    pages.add(ui::pages::audit, [&runtime, categories = std::make_shared<data::ShopCategoryStore>(docs)](
                                        const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("change history without a shop"));
        return new ui::AuditLogScreen(runtime.serverUrl(), runtime.serverAccess().token, args.user->shopId,
                runtime.audit(), categories.get());
    });
    pages.add(ui::pages::commission, [&docs, &finance](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("commissions without a shop"));
        return new ui::CommissionReportScreen(
                args.user->shopId, finance.code(), docs, base::Clock::system());
    });
    pages.add(ui::pages::shiftHistory,
            [&docs, &printing, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("shift history without a shop"));
                const core::CounterPrefs prefs = core::CounterPrefs::read(runtime.prefs());
                return new ui::ShiftHistoryScreen(
                        {args.user->shopId, prefs.shopName, prefs.shopLogoPath, prefs.printerSize,
                                finance.code()},
                        docs, [&printing] { return printing.printContext(); });
            });
    pages.add(ui::pages::members,
            [&staff, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user)
                    throw base::Error(
                            QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("members without a shop"));
                return new ui::MemberScreen(runtime.repoFor(args.user->shopId),
                        base::Clock::system(), staff.perms, finance.code());
            });
    pages.add(ui::pages::debt, [&runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("debtors without a shop"));
        return new ui::DebtScreen(runtime.repoFor(args.user->shopId), base::Clock::system(),
                runtime.prefs(), finance.code());
    });
    pages.add(ui::pages::luckyGame,
            [sounds, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user || !args.counterTools)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("lucky wheel without the counter"));
                const ui::CounterTools tools = *args.counterTools;
                return gamePage(runtime, *args.user, sounds, finance,
                        [&tools](ui::GameServices services) -> QWidget * {
                            return new ui::LuckyWheelScreen(std::move(services),
                                    tools.members ? tools.members() : QList<core::Member>{},
                                    tools.rewards ? tools.rewards() : QList<core::Reward>{},
                                    tools.memberChanged);
                        });
            });
    pages.add(ui::pages::slotGame,
            [sounds, &runtime, &finance](const ui::ShopArgs &args) -> QWidget * {
                if (!args.user || !args.counterTools || !args.counterTools->members
                        || args.counterTools->members().isEmpty())
                    throw base::Error(QStringLiteral("ບໍ່ມີສະມາຊິກ"),
                            QStringLiteral("slot machine without a player"));
                const ui::CounterTools tools = *args.counterTools;
                return gamePage(runtime, *args.user, sounds, finance,
                        [&tools](ui::GameServices services) -> QWidget * {
                            return new ui::SlotMachineScreen(std::move(services),
                                    tools.members().front(), tools.memberChanged);
                        });
            });
    pages.add(ui::pages::rewardManagement, [&staff](const ui::ShopArgs &args) -> QWidget * {
        if (!staff.perms.can(QStringLiteral("member.manage")))
            throw base::Error(QStringLiteral("ບໍ່ມີສິດຈັດການລາງວັນ"), QStringLiteral("prizes without member.manage"));
        const ui::CounterTools tools = args.counterTools.value_or(ui::CounterTools{});
        return new ui::RewardManagementScreen(tools.rewards ? tools.rewards() : QList<core::Reward>{},
                tools.saveRewards, base::Clock::system());
    });
}

} // namespace app
