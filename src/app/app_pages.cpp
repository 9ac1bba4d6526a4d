#include "app/app_pages.h"

#include "app/table_monitor_page.h"
#include "base/clock.h"
#include "base/error.h"
#include "data/images/image_pick.h"
#include "data/images/image_picker.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/backdated/backdated_sale_screen.h"
#include "core/common/field_reader.h"
#include "core/staff/active_cashier.h"
#include "core/staff/perms.h"
#include "ui/catalogue/category_manager_screen.h"
#include "ui/catalogue/expiry_screen.h"
#include "ui/catalogue/variant_sales_screen.h"
#include "ui/expenses/expense_screen.h"
#include "ui/checkout/pending_payment_screen.h"
#include "ui/holds/hold_list_screen.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/kitchen/kitchen_monitor_screen.h"
#include "ui/menu/menu_editor_screen.h"
#include "ui/onboarding/onboarding_pictures.h"
#include "ui/onboarding/onboarding_screen.h"
#include "ui/pos/pos_screen.h"
#include "ui/printing/doc_printer_settings_screen.h"
#include "ui/printing/label_printer_settings_screen.h"
#include "ui/printing/print_roles_screen.h"
#include "ui/printing/printer_settings_screen.h"
#include "ui/promotions/promotion_management_dialog.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/zone_settings_page.h"
#include "ui/shell/page_registry.h"
#include "ui/shopconfig/shop_config_dialog.h"
#include "ui/signin/cloud_login_screen.h"
#include "ui/signin/shop_sign_up_screen.h"
#include "ui/sync/quarantine_screen.h"
#include "ui/tables/table_qr_screen.h"

#include <QPointer>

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

// The expense book, recording as the acting cashier (else the signed-in user) in the open
// shift's branch.
QWidget *makeExpenseScreen(const core::ShopUser &user)
{
    data::PosRepository &repo = data::LegacyRuntime::repoFor(user.shopId);
    std::optional<QString> branchId;
    for (const base::Json &doc : repo.docs(QStringLiteral("shifts"))) {
        if (core::FieldReader(doc).isExactlyTrue("isOpen")) {
            branchId = core::FieldReader(doc).optText("branchId");
            break;
        }
    }
    const QString cashier = core::ActiveCashier::name();
    ui::ExpenseScreen::Services services{repo, base::Clock::system(), data::LegacyRuntime::prefs(),
            []() -> QCoro::Task<std::optional<QString>> {
                ui::FileDialogImagePicker picker(nullptr);
                auto pick = data::pickImageAsBase64(&picker, 700, 70);
                co_return co_await pick;
            }};
    return new ui::ExpenseScreen(std::move(services), cashier.isEmpty() ? user.name : cashier, branchId);
}

} // namespace

void registerPages(ui::PageRegistry &pages)
{
    pages.add(ui::pages::login, [](const ui::PageArgs &) { return new ui::CloudLoginScreen; });
    pages.add(ui::pages::docPrinterSettings, [](const ui::PageArgs &) { return new ui::DocPrinterSettingsScreen; });
    pages.add(ui::pages::labelPrinterSettings,
            [](const ui::PageArgs &) { return new ui::LabelPrinterSettingsScreen; });
    pages.add(ui::pages::printRoles, [](const ui::PageArgs &) { return new ui::PrintRolesScreen; });
    pages.add(ui::pages::shopSignUp, [](const ui::PageArgs &) { return new ui::ShopSignUpScreen; });
    pages.add(ui::pages::pos, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຜູ້ໃຊ້ທີ່ເຂົ້າລະບົບ"), QStringLiteral("sale screen without a user"));
        return new ui::PosScreen(*args.user);
    });
    pages.add(ui::pages::pendingPayments, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("awaiting payments without a shop"));
        return new ui::PendingPaymentScreen(args.user->shopId,
                &data::LegacyRuntime::repoFor(args.user->shopId), args.user->name);
    });
    pages.add(ui::pages::backdatedSale, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("back-dated sale without a shop"));
        return new ui::BackdatedSaleScreen(&data::LegacyRuntime::repoFor(args.user->shopId),
                args.user->name, base::Clock::system());
    });
    pages.add(ui::pages::kitchen, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("kitchen display without a shop"));
        return new ui::KitchenMonitorScreen(args.user->shopId);
    });
    pages.add(ui::pages::printerSettings,
            [](const ui::PageArgs &) { return new ui::PrinterSettingsScreen; });
    registerTableMonitorPage(pages);
    pages.add(ui::pages::holds, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.holds)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("held bills without a shop"));
        return new ui::HoldListScreen(*args.holds);
    });
    pages.add(ui::pages::onboarding, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("onboarding without a shop"));
        auto *screen = new ui::OnboardingScreen(
                args.user->shopId, &data::LegacyRuntime::prefs(), &filePictures());
        filePictures().setParent(screen);
        return screen;
    });
    pages.add(ui::pages::expiryOverview, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("expiry overview without a shop"));
        return new ui::ExpiryScreen(args.user->shopId);
    });
    pages.add(ui::pages::variantSales, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("sales by variant without a shop"));
        return new ui::VariantSalesScreen(args.user->shopId);
    });
    pages.add(ui::pages::promotions, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("promotions without a shop"));
        data::PosRepository &repo = data::LegacyRuntime::repoFor(args.user->shopId);
        const std::vector<core::Product> products = repo.loadProducts();
        return new ui::PromotionManagementDialog(&repo,
                QList<core::Product>(products.begin(), products.end()), base::Clock::system());
    });
    pages.add(ui::pages::menuEditor, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.menuEditor)
            throw base::Error(
                    QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), QStringLiteral("menu editor without its items"));
        const ui::MenuEditorArgs &in = *args.menuEditor;
        auto *editor = new ui::MenuEditorScreen(
                core::MenuIdSet(in.ids.begin(), in.ids.end()), in.hidden, in.lang);
        QObject::connect(editor, &ui::MenuEditorScreen::closedWith, editor,
                [chosen = in.chosen](const std::optional<core::MenuIdSet> &result) {
                    if (chosen)
                        chosen(result);
                });
        return editor;
    });
    pages.add(ui::pages::settings, [](const ui::PageArgs &args) -> QWidget * {
        ui::SettingsScreen::Rights rights;
        rights.editShop = core::Perms::can(QStringLiteral("settings.shop"));
        rights.setUpPrinters = core::Perms::can(QStringLiteral("printer.setup"));
        return new ui::SettingsScreen(rights, args);
    });
    pages.add(ui::pages::categoryManager, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("categories without a shop"));
        return new ui::CategoryManagerScreen(args.user->shopId);
    });
    pages.add(ui::pages::zoneSettings, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("zones without a shop"));
        return new ui::ZoneSettingsPage(args.user->shopId, data::LegacyRuntime::prefs());
    });
    pages.add(ui::pages::quarantine, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("kept-aside records without a shop"));
        return new ui::QuarantineScreen(
                data::LegacyRuntime::repoFor(args.user->shopId).localDb(), args.user->shopId);
    });
    pages.add(ui::pages::expenses, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("expenses without a shop"));
        return makeExpenseScreen(*args.user);
    });
    pages.add(ui::pages::shopConfig, [](const ui::PageArgs &args) -> QWidget * {
        data::PosRepository *repo = args.user && !args.user->shopId.isEmpty()
                ? &data::LegacyRuntime::repoFor(args.user->shopId)
                : nullptr;
        return new ui::ShopConfigDialog(data::LegacyRuntime::prefs(), repo, base::Clock::system());
    });
    pages.add(ui::pages::tableQr, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("table QR codes without a shop"));
        const base::Prefs &prefs = data::LegacyRuntime::prefs();
        const QString unit = prefs.getString(QStringLiteral("unit_label"), QStringLiteral("ໂຕະ"));
        const QString numbers = prefs.getString(QStringLiteral("table_numbers"));
        const QString zones = prefs.getString(QStringLiteral("table_zones"));
        return new ui::TableQrScreen(args.user->shopId, unit, numbers,
                zones.trimmed().isEmpty() ? QList<core::TableZone>{} : core::zonesFromJson(zones, numbers, unit));
    });
}

} // namespace app
