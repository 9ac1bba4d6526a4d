/*
 * Registers two pages, the single bill and the sales dashboard. The bill factory shows the order
 * it was given or, lacking one, loads it from the shop's store by its id. The dashboard factory
 * first builds a chain of helpers for reading, sharing, exporting and correcting, then hands the
 * screen pointers and references to them, and finally makes them the screen's child. A missing
 * shop, bill or report service is thrown as base::Error, so no page is made.
 */
#include "app/dashboard_pages.h"

#include "app/report_services.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"
#include "data/images/file_share.h"
#include "data/orders/order_corrections.h"
#include "data/reports/bill_corrections.h"
#include "data/reports/dashboard_source.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "docs/excel_service.h"
#include "local_core/local_db.h"
#include "local_core/store/orders_store.h"
#include "ui/bills/receipt_dialog.h"
#include "ui/checkout/edit_order_dialog.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/pages/bill_args.h"
#include "ui/kit/theme/locale_notifier.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/printing/printing_services.h"
#include "ui/reports/dashboard_screen.h"

#include <QObject>

#include <memory>

namespace app {

namespace {

// What one dashboard page owns besides its screen: the shop's reads and the export's share
// step. A child of the screen, so it goes with it.
class DashboardParts : public QObject
{
public:
    // Declaration order matters, since members are destroyed in reverse: `corrections` is built on
    // `orderCorrections`, `excel` on `share`, and `share` on `shareUi`, so a user goes before what
    // it uses.
    std::unique_ptr<data::DashboardSource> source;
    std::unique_ptr<ui::DesktopShareUi> shareUi;
    std::unique_ptr<data::FileShare> share;
    std::unique_ptr<docs::ExcelService> excel;
    std::unique_ptr<data::OrderCorrections> orderCorrections;
    std::unique_ptr<data::BillCorrections> corrections;
};

} // namespace

void registerDashboardPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime,
        core::FirebaseFirestore &docs, const core::Perms &perms,
        const ui::PrintingServices &printing, const ui::LocaleNotifier &locale,
        const core::ShopFinance &finance, base::Clock &clock, ReportServices *reports)
{
    pages.add(ui::pages::bill,
            [&perms, &printing, &runtime, &finance, &clock](const ui::BillArgs &args) -> QWidget * {
                // A separate copy, because the order may be filled in below and the whole is then
                // moved into the dialog.
                ui::BillArgs bill = args;
                // An order already in the arguments is shown as it is, and then no user is needed
                // here; only the lookup by id has to know the shop.
                if (!bill.order) {
                    if (!bill.user)
                        throw base::Error(
                                QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("bill without a shop"));
                    const std::optional<base::Json> doc =
                            runtime.repoFor(bill.user->shopId).orders().orderDoc(bill.orderId);
                    if (!doc)
                        throw base::Error(QStringLiteral("ບໍ່ພົບບິນ ") + bill.orderId,
                                QStringLiteral("no such bill"));
                    bill.order = core::Order::fromJson(
                            local_core::OrdersStore::stripOrderImages(*doc), finance.code(), clock);
                }
                return new ui::ReceiptDialog(std::move(bill), printing, perms);
            });
    pages.add(ui::pages::salesDashboard,
            [&docs, &perms, &printing, &locale, &runtime, &finance, &clock, reports](
                    const ui::ShopArgs &args) -> QWidget * {
                // `reports` is captured as a pointer, so null at registration makes this page
                // throw whenever it is opened, while the bill page does not depend on it.
                if (!reports)
                    throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"),
                            QStringLiteral("sales dashboard without a shop"));
                data::PosRepository &repo = runtime.repoFor(args.user.shopId);
                // Held by a unique_ptr until the screen exists, so an exception in a step below,
                // such as loading the products, frees the helpers built so far.
                auto parts = std::make_unique<DashboardParts>();
                parts->source = std::make_unique<data::DashboardSource>(
                        repo, docs, clock, args.user.shopId);
                parts->shareUi = std::make_unique<ui::DesktopShareUi>(nullptr);
                parts->share = std::make_unique<data::FileShare>(parts->shareUi.get());
                parts->excel = std::make_unique<docs::ExcelService>(
                        *parts->share, clock, docs, printing.modules);
                parts->orderCorrections =
                        std::make_unique<data::OrderCorrections>(repo, args.user.name);
                parts->corrections =
                        std::make_unique<data::BillCorrections>(repo, *parts->orderCorrections);
                const std::vector<core::Product> products = repo.catalogue().loadProducts(finance.code());
                ui::SalesDashboardModel::Services services{reports->stats(), reports->orderStats(),
                        *parts->source, runtime.prefs(), clock, perms, finance, parts->excel.get(),
                        parts->corrections.get()};
                services.locale = &locale;
                services.openEditor = [](QWidget *context, const core::Order &order,
                                              const QList<core::Product> &shop,
                                              std::function<void(const core::Order &)> saved) {
                    auto *editor = new ui::EditOrderDialog(order, shop, std::move(saved));
                    editor->open(context);
                };
                // The order and shop details come in by value, so the coroutine's frame keeps
                // them, with `service` and `job`, until printing has finished; references to the
                // caller's objects could dangle after the first suspension.
                services.printReceipt = [&printing](core::Order order,
                                                ui::DashboardShopInfo shop) -> QCoro::Task<> {
                    core::BluetoothPrintService service(printing.printContext());
                    auto job = service.printReceipt(shop.logoPath, std::move(order),
                            shop.printerSize, shop.address, shop.name, shop.phone);
                    co_await job;
                };
                auto *screen = new ui::SalesDashboardScreen(services,
                        QList<core::Product>(products.begin(), products.end()), args.user);
                // Ownership moves to the screen only now that it is built. Qt deletes child
                // objects from a base-class destructor, after the screen's own members are gone,
                // so the pointers in `services` stay valid while those members are destroyed.
                parts.release()->setParent(screen);
                return screen;
            });
}

} // namespace app
