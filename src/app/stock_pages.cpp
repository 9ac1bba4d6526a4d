#include "app/stock_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "data/catalogue/shop_category_store.h"
#include "data/images/file_share.h"
#include "data/images/image_loader.h"
#include "data/runtime/legacy_runtime.h"
#include "data/stock/stock_ledger_reader.h"
#include "data/stock/stock_room_watch.h"
#include "data/store/pos_repository.h"
#include "docs/excel_service.h"
#include "ui/catalogue/catalogue_product_forms.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/page_registry.h"
#include "ui/stock/stock_dialogs.h"
#include "ui/stock/stock_ledger_screen.h"
#include "ui/stock/stock_management_screen.h"
#include "ui/stock/stock_room_tools.h"

namespace app {

namespace {

// The stock workbooks, saved through the desktop's save dialog.
docs::ExcelService &stockWorkbooks()
{
    static ui::DesktopShareUi shareUi(nullptr);
    static data::FileShare share(&shareUi);
    static docs::ExcelService excel(share, base::Clock::system());
    return excel;
}

QCoro::Task<> exportStockWorkbook(QList<core::Product> products)
{
    auto task = stockWorkbooks().exportStock(std::move(products));
    co_await task;
}

// The stock ledger workbook through the same save step.
QCoro::Task<> exportLedgerWorkbook(core::StockLedgerRange range, QList<core::StockLedgerRow> rows, QString shopName)
{
    auto task = stockWorkbooks().exportStockLedger(range.start.toQDateTime(), range.end.toQDateTime(), docs::ledgerLinesOf(rows), shopName);
    co_await task;
}

QWidget *makeStockScreen(const ui::ShopArgs &args)
{
    if (!args.user)
        throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("stock room without a shop"));
    static data::StockRoomWatch source(core::FirebaseFirestore::instance());
    static data::ShopCategoryStore categories(core::FirebaseFirestore::instance());
    data::PosRepository &repo = data::LegacyRuntime::repoFor(args.user->shopId);
    static data::ImageLoader images(nullptr); // inline, asset and local pictures
    ui::StockManagementScreen::Services services{
            source, categories, data::LegacyRuntime::prefs(), base::Clock::system(), args, &images};
    ui::StockManagementScreen::Actions actions;
    // Label printing itself belongs to the label screen, which has no page yet.
    ui::StockDialogs::install(
            std::make_shared<ui::StockDialogs>(repo, base::Clock::system(), args.user->shopId, ui::LabelPrintFn{}),
            actions);
    ui::ProductDialogServices dialogServices;
    dialogServices.prefs = &data::LegacyRuntime::prefs(); // the device's exchange rates
    auto forms = std::make_shared<ui::CatalogueProductForms>(std::move(dialogServices));
    // The tools keep their forms for as long as they live.
    std::shared_ptr<ui::StockRoomTools> tools(new ui::StockRoomTools(repo, *forms, exportStockWorkbook),
            [forms](ui::StockRoomTools *t) { delete t; });
    ui::StockRoomTools::install(tools, actions);
    static data::StockLedgerReader ledger(core::FirebaseFirestore::instance());
    actions.ledger = [](ui::StockManagementScreen *screen) -> QWidget * {
        return new ui::StockLedgerScreen(screen->shopId(), screen->model().shopName(), ledger, base::Clock::system(),
                exportLedgerWorkbook);
    };
    return new ui::StockManagementScreen(args.user->shopId, services, std::move(actions));
}

} // namespace

void registerStockPages(ui::PageRegistry &pages)
{
    pages.add(ui::pages::stockManagement, makeStockScreen);
    pages.add(ui::pages::stock, makeStockScreen);
    pages.add(ui::pages::stockReconcileResult, [](const ui::ShopArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("stock reconcile without a shop"));
        return new ui::StockReconcileResultPage(data::LegacyRuntime::repoFor(args.user->shopId).reconcileResult());
    });
}

} // namespace app
