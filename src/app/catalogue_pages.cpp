/*
 * Registers the product-side pages as factories that make a new screen whenever they run, for the
 * shop named in the opening arguments. Some screens read through objects made once over the
 * document facade and owned by their factory; others get the shop's repository from the runtime at
 * opening. Currency, session token and preferences are also read at opening, since none of them is
 * settled when the registry is filled.
 */
#include "app/area_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/print/pages/doc_printer.h"
#include "core/shop/shop_prefs.h"
#include "core/staff/till_staff.h"
#include "data/catalogue/shop_category_store.h"
#include "data/catalogue/shop_product_watch.h"
#include "data/catalogue/variant_sales_reader.h"
#include "data/purchasing/purchasing_api.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/agri/agri_buying_screen.h"
#include "ui/catalogue/category_manager_screen.h"
#include "ui/catalogue/expiry_screen.h"
#include "ui/catalogue/variant_sales_screen.h"
#include "ui/imports/excel_import_screen.h"
#include "ui/ingredients/ingredient_screen.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/labels/brand_catalog_screen.h"
#include "ui/labels/label_print_screen.h"
#include "ui/printing/printing_services.h"
#include "ui/purchasing/purchasing_screen.h"

namespace app {

void registerCataloguePages(ui::PageRegistry &pages, const PageServices &services)
{
    // Capturing one of these local references with & binds the lambda to the service it refers to,
    // not to the local name, so the factories stay valid after this function returns.
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    const core::TillStaff &staff = services.staff;
    const ui::PrintingServices &printing = services.printing;
    core::ShopFinance &finance = services.finance;
    base::Clock &clock = services.clock;
    data::ImageLoader &shopImages = services.tools.shopImages;
    // The readers below are made once with the registry, over its `docs`.
    pages.add(ui::pages::expiryOverview,
            [products = std::make_shared<data::ShopProductWatch>(docs), &clock, &finance](
                    const ui::ShopArgs &args) -> QWidget * {
        // The factory owns the watch through its shared_ptr, and copies of the factory share that
        // one object. The screen is handed the object without a share in its ownership, so the
        // factory has to outlive the pages it made.
        return new ui::ExpiryScreen(args.user.shopId, *products, clock, finance.code());
    });
    pages.add(ui::pages::variantSales,
            [reader = std::make_shared<data::VariantSalesReader>(docs, clock), &finance, &clock](
                    const ui::ShopArgs &args) -> QWidget * {
                return new ui::VariantSalesScreen(args.user.shopId, finance.code(), *reader, clock);
            });
    pages.add(ui::pages::categoryManager,
            [categories = std::make_shared<data::ShopCategoryStore>(docs)](const ui::ShopArgs &args) -> QWidget * {
        return new ui::CategoryManagerScreen(args.user.shopId, *categories);
    });
    pages.add(ui::pages::agri, [&docs, &clock](const ui::ShopArgs &args) -> QWidget * {
        // This page works on the document facade directly rather than on a repository, and takes
        // the signed-in user's name, not the till's cashier.
        return new ui::AgriBuyingScreen(docs, args.user.shopId, args.user.name, clock);
    });
    pages.add(ui::pages::excelImport,
            [&staff, &runtime, &finance, &printing](const ui::ExcelImportArgs &args) -> QWidget * {
                // The shop id comes from the page's own arguments and may be empty. Checking it
                // first keeps repoFor from being asked for a repository without a shop; the throw
                // reaches whoever opens the page, and no widget is made.
                if (args.shopId.isEmpty())
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("spreadsheet import without a shop"));
                ui::ExcelImportScreen::Services s{runtime.repoFor(args.shopId), staff.perms, finance};
                // The bundle has no modules member, so the program's modules are taken from the
                // printing services, which carry them.
                s.modules = printing.modules;
                return new ui::ExcelImportScreen(std::move(s), args.categories);
            });
    pages.add(ui::pages::labelPrint, [&printing, &runtime, &shopImages](const ui::LabelPrintArgs &args) -> QWidget * {
        if (args.shopId.isEmpty())
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("label printing without a shop"));
        return new ui::LabelPrintScreen(
                {runtime.repoFor(args.shopId), printing, &shopImages},
                args.categories);
    });
    pages.add(ui::pages::catalog, [&printing, &runtime, &shopImages, &finance](const ui::ShopArgs &args) -> QWidget * {
        ui::BrandCatalogScreen::Input in;
        const std::optional<ui::CounterTools> &tools = args.counterTools;
        // Both the tools and the callback inside them may be absent. When a counter opened the
        // page, its own product list is used and the store is not read.
        if (tools && tools->products) {
            in.products = tools->products();
        } else {
            // Opened without a counter's list, the page loads the shop's stored products, read in
            // the shop's current currency.
            const std::vector<core::Product> stored =
                    runtime.repoFor(args.user.shopId).catalogue().loadProducts(finance.code());
            // The repository returns a std::vector while the screen takes a QList, hence the
            // element-wise copy.
            in.products = QList<core::Product>(stored.begin(), stored.end());
        }
        // Unlike products, categories have no stored fallback: without a counter's callback the
        // input keeps its default.
        if (tools && tools->categories)
            in.categories = tools->categories();
        // Copied without testing the callback, so it can still be unset even when tools are given.
        if (tools)
            in.openForSale = tools->openProductForSale;
        // Name, phone and logo come from the preferences, not from the shop id in the arguments. A
        // missing phone or logo becomes an empty string.
        const base::Prefs &prefs = runtime.prefs();
        in.shopName = core::shopPrefs::shopName.read(prefs);
        in.phone = core::shopPrefs::shopPhone.read(prefs).value_or(QString());
        in.logo = core::shopPrefs::shopLogoPath.read(prefs).value_or(QString());
        return new ui::BrandCatalogScreen({printing, nullptr, &shopImages}, std::move(in));
    });
    pages.add(ui::pages::ingredients,
            [&staff, &runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
                // The cashier at the till takes precedence over the signed-in account: with
                // cashier "A" and user "B" the screen gets "A", and with no cashier name it gets
                // "B". The choice is made once, when the page opens.
                const QString cashier = staff.cashier.name();
                return new ui::IngredientScreen(
                        {runtime.repoFor(args.user.shopId), runtime.prefs(), clock,
                                finance},
                        cashier.isEmpty() ? args.user.name : cashier);
            });
    pages.add(ui::pages::purchasing,
            [&printing, &runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
                // The client is made per page because it is bound to one shop and to the session
                // token current at opening; the screen then takes ownership of it.
                auto api = std::make_unique<data::PurchasingApi>(runtime.serverUrl(),
                        args.user.shopId, runtime.serverAccess().token, runtime.prefs(), clock);
                auto *screen = new ui::PurchasingScreen(runtime.repoFor(args.user.shopId),
                        std::move(api), clock, finance.code());
                // The callback holds `printing` by reference and asks for the system printing at
                // print time, so the printing services must outlive the screen.
                screen->setPrinter([&printing](core::PageDocument doc, QString job) {
                    return core::printDocumentPdf(
                            std::move(doc), std::move(job), printing.system());
                });
                return screen;
            });
}

} // namespace app
