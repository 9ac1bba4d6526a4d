#include "app/stock_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "data/catalogue/shop_category_store.h"
#include "data/runtime/legacy_runtime.h"
#include "data/stock/stock_room_watch.h"
#include "ui/kit/page_registry.h"
#include "ui/stock/stock_dialogs.h"
#include "ui/stock/stock_management_screen.h"

namespace app {

namespace {

QWidget *makeStockScreen(const ui::ShopArgs &args)
{
    if (!args.user)
        throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("stock room without a shop"));
    static data::StockRoomWatch source(core::FirebaseFirestore::instance());
    static data::ShopCategoryStore categories(core::FirebaseFirestore::instance());
    ui::StockManagementScreen::Services services{
            source, categories, data::LegacyRuntime::prefs(), base::Clock::system(), args};
    ui::StockManagementScreen::Actions actions;
    // Label printing itself belongs to the label screen, which has no page yet.
    ui::StockDialogs::install(std::make_shared<ui::StockDialogs>(data::LegacyRuntime::repoFor(args.user->shopId),
                                      base::Clock::system(), args.user->shopId, ui::LabelPrintFn{}),
            actions);
    return new ui::StockManagementScreen(args.user->shopId, services, std::move(actions));
}

} // namespace

void registerStockPages(ui::PageRegistry &pages)
{
    pages.add(ui::pages::stockManagement, makeStockScreen);
    pages.add(ui::pages::stock, makeStockScreen);
}

} // namespace app
