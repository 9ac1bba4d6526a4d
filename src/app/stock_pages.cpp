#include "app/stock_pages.h"

#include "core/staff/till_staff.h"

#include "app/app_pages.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/stock/stock_ledger_view.h"
#include "data/catalogue/shop_category_store.h"
#include "data/images/file_share.h"
#include "data/runtime/legacy_runtime.h"
#include "data/stock/stock_ledger_reader.h"
#include "data/stock/stock_room_watch.h"
#include "data/store/pos_repository.h"
#include "docs/excel_service.h"
#include "ui/catalogue/catalogue_product_forms.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/labels/product_label_print.h"
#include "ui/printing/printing_services.h"
#include "ui/stock/stock_dialogs.h"
#include "ui/stock/stock_ledger_screen.h"
#include "ui/stock/stock_management_screen.h"
#include "ui/stock/stock_room_tools.h"

#include <QTimer>

namespace app {

namespace {

// How long the stock ledger waits after the last write of a burst before it loads again.
constexpr int kLedgerFollowMs = 300;

// What the stock pages read and save through, made once with the registry over its document
// facade: the stock workbooks (saved through the desktop's save dialog), the live stock room,
// the shop's categories and the stock ledger.
struct StockPageParts
{
    StockPageParts(core::FirebaseFirestore &docs, base::Clock &clock, const core::ShopFinance &finance,
            base::Modules modules)
        : excel(share, clock, docs, std::move(modules))
        , source(docs)
        , categories(docs)
        , ledger(docs, finance)
    { }

    ui::DesktopShareUi shareUi{nullptr};
    data::FileShare share{&shareUi};
    docs::ExcelService excel;
    data::StockRoomWatch source;
    data::ShopCategoryStore categories;
    data::StockLedgerReader ledger;
};

QCoro::Task<> exportStockWorkbook(std::shared_ptr<StockPageParts> parts, QList<core::Product> products, QString currency)
{
    auto task = parts->excel.exportStock(std::move(products), std::move(currency));
    co_await task;
}

// The stock ledger workbook through the same save step.
QCoro::Task<> exportLedgerWorkbook(std::shared_ptr<StockPageParts> parts, core::StockLedgerRange range,
        QList<core::StockLedgerRow> rows, QString shopName, QString currency)
{
    auto task = parts->excel.exportStockLedger(
            range.start.toQDateTime(), range.end.toQDateTime(), docs::ledgerLinesOf(rows, currency), shopName);
    co_await task;
}

// A coroutine of its own, not a capturing lambda's: the stock screen's hook may go before the
// printing ends.
QCoro::Task<> printStockLabels(data::PosRepository *repo, ui::PrintingServices printing, QWidget *context,
        QList<core::Product> products, core::LabelCopies copies)
{
    auto print = ui::printProductLabels(context, *repo, std::move(printing), std::move(products),
            core::LabelCopyMode(copies.mode), copies.copies);
    co_await print;
}

QWidget *makeStockScreen(const PageServices &with, const std::shared_ptr<StockPageParts> &parts,
        const ui::ShopArgs &args)
{
    data::LegacyRuntime &runtime = with.runtime;
    const core::TillStaff &staff = with.staff;
    const ui::PrintingServices &printing = with.printing;
    const core::ShopFinance &finance = with.finance;
    base::Clock &clock = with.clock;
    data::PosRepository &repo = runtime.repoFor(args.user.shopId);
    ui::StockManagementScreen::Services services{parts->source, parts->categories, runtime.prefs(),
            clock, staff.perms, finance, args, &with.tools.shopImages, &staff.cashier};
    const core::Perms &perms = staff.perms;
    ui::StockManagementScreen::Actions actions;
    // The copies asked for go to the label printing of the label print page.
    ui::LabelPrintFn printLabels = [repo = &repo, &printing](QWidget *context, QString, QList<core::Product> products,
                                           core::LabelCopies copies) {
        return printStockLabels(repo, printing, context, std::move(products), copies);
    };
    ui::StockDialogs::install(
            std::make_shared<ui::StockDialogs>(repo, clock, finance, args.user.shopId, std::move(printLabels)),
            actions);
    ui::ProductDialogServices dialogServices;
    dialogServices.prefs = &runtime.prefs(); // the device's exchange rates
    auto forms = std::make_shared<ui::CatalogueProductForms>(std::move(dialogServices));
    // The tools keep their forms for as long as they live.
    std::shared_ptr<ui::StockRoomTools> tools(new ui::StockRoomTools(repo, *forms, perms,
                                                  [parts, &finance](QList<core::Product> products) {
                                                      return exportStockWorkbook(parts, std::move(products), finance.code());
                                                  }),
            [forms](ui::StockRoomTools *t) { delete t; });
    ui::StockRoomTools::install(tools, actions);
    actions.ledger = [parts, &finance, &clock, store = &repo](ui::StockManagementScreen *screen) -> QWidget * {
        auto *ledger = new ui::StockLedgerScreen(screen->shopId(), screen->model().shopName(),
                finance.code(), parts->ledger, clock,
                [parts, currency = finance.code()](core::StockLedgerRange range, QList<core::StockLedgerRow> rows,
                        QString shopName) {
                    return exportLedgerWorkbook(parts, range, std::move(rows), std::move(shopName), currency);
                });
        // The cards name each category by its label, as the stock room's chips do.
        ledger->setCategories(screen->model().categories());
        QObject::connect(&screen->model(), &core::StockRoomModel::categoriesChanged, ledger,
                [ledger, screen] { ledger->setCategories(screen->model().categories()); });
        // The ledger follows the stock as it moves: a restock, a write-off or a sale, here or
        // from another device, loads the period again, once for a burst of writes. Movements
        // outside the period it shows, of which it was not built, leave it as it is.
        auto *again = new QTimer(ledger);
        again->setSingleShot(true);
        again->setInterval(kLedgerFollowMs);
        QObject::connect(again, &QTimer::timeout, ledger, [ledger] { ledger->model().reload(); });
        store->documents().changes(
                ledger, [again](const QString &) { again->start(); }, QStringLiteral("products"));
        store->documents().changeDetails(
                ledger,
                [again, ledger, store](const local_core::StoreChange &change) {
                    const core::StockLedgerModel &model = ledger->model();
                    if (again->isActive() || change.everything || model.isLoading()
                            || !model.result()) {
                        again->start();
                        return;
                    }
                    for (const QString &id : change.ids) {
                        const std::optional<base::Json> doc =
                                store->documents().doc(QStringLiteral("stock_movements"), id);
                        std::optional<QString> date;
                        if (doc) {
                            const auto d = doc->find("date");
                            if (d != doc->end() && d->is_string())
                                date = QString::fromStdString(d->get<std::string>());
                        }
                        if (core::ledgerShowsMovement(*model.result(), id, date)) {
                            again->start();
                            return;
                        }
                    }
                },
                QStringLiteral("stock_movements"));
        return ledger;
    };
    return new ui::StockManagementScreen(args.user.shopId, services, std::move(actions));
}

} // namespace

void registerStockPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // The bundle is copied into the factory: its members are references to the services
    // themselves, which outlive the registry.
    const auto make = [with = services, parts = std::make_shared<StockPageParts>(
                                services.docs, services.clock, services.finance, services.printing.modules)](
                              const ui::ShopArgs &args) { return makeStockScreen(with, parts, args); };
    pages.add(ui::pages::stockManagement, make);
    pages.add(ui::pages::stock, make);
    pages.add(ui::pages::stockReconcileResult, [&runtime](const ui::ShopArgs &args) -> QWidget * {
        return new ui::StockReconcileResultPage(runtime.repoFor(args.user.shopId).reconcileResult());
    });
}

} // namespace app
