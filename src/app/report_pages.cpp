/*
 * Registers the report and back-office pages: local data, expenses, staff sales, the audit log,
 * commission and shift history. The factories read the shop, the cashier and the preferences when
 * a page is opened, and hand the screens the long-lived services by reference or pointer. Local
 * data alone depends on the optional report services.
 */
#include "app/area_pages.h"

#include "app/report_services.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/common/field_reader.h"
#include "core/counter/counter_prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"
#include "core/staff/till_staff.h"
#include "data/catalogue/shop_category_store.h"
#include "data/images/image_pick.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/backoffice/shift_history_screen.h"
#include "ui/expenses/expense_screen.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/printing/printing_services.h"
#include "ui/reports/change_history_screen.h"
#include "ui/reports/commission_report_screen.h"
#include "ui/reports/local_data_screen.h"
#include "ui/reports/staff_sales_screen.h"

namespace app {

namespace {

// The expense book, recording as the acting cashier (else the signed-in user) in the open
// shift's branch.
QWidget *makeExpenseScreen(data::LegacyRuntime &runtime, const core::ShopUser &user,
        const core::ActiveCashier &active, const core::ShopFinance &finance, base::Clock &clock)
{
    data::PosRepository &repo = runtime.repoFor(user.shopId);
    std::optional<QString> branchId;
    // Takes the branch of the first shift marked open and ignores later ones. Without an open
    // shift, or when that shift has no branch text, `branchId` stays empty and the expense book
    // still opens.
    for (const base::Json &doc : repo.documents().docs(QStringLiteral("shifts"))) {
        if (core::FieldReader(doc).isExactlyTrue("isOpen")) {
            branchId = core::FieldReader(doc).optText("branchId");
            break;
        }
    }
    const QString cashier = active.name();
    ui::ExpenseScreen::Services services{repo, clock, runtime.prefs(), finance,
            []() -> QCoro::Task<std::optional<QString>> {
                // The picker is a local of the coroutine, so it lives in the coroutine's frame
                // until the awaited pick has finished. Returning the pick's task directly would
                // destroy the picker while it is still in use.
                ui::FileDialogImagePicker picker(nullptr);
                auto pick = data::pickImageAsBase64(&picker, 700, 70);
                co_return co_await pick;
            }};
    return new ui::ExpenseScreen(std::move(services), cashier.isEmpty() ? user.name : cashier, branchId);
}

} // namespace

void registerReportPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    const core::TillStaff &staff = services.staff;
    const ui::PrintingServices &printing = services.printing;
    core::ShopFinance &finance = services.finance;
    base::Clock &clock = services.clock;
    // May be null. The pointer is copied into the factory and checked when the page is opened, so
    // registration works without report services and only opening local data fails.
    ReportServices *reports = services.reports;
    pages.add(ui::pages::localData, [&finance, reports](const ui::ShopArgs &args) -> QWidget * {
        if (!reports)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("local data without a shop"));
        // The first call to `stats()` builds the rollup over the runtime's store, so that store
        // must be open by the time this page is opened.
        return new ui::LocalDataScreen(
                reports->stats(), reports->orderCache(), args.user.shopId, finance.code());
    });
    pages.add(ui::pages::expenses,
            [&staff, &runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
                return makeExpenseScreen(runtime, args.user, staff.cashier, finance, clock);
            });
    pages.add(ui::pages::staffSales, [&runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
        return new ui::StaffSalesScreen(runtime.repoFor(args.user.shopId), finance.code(), clock);
    });
    // One category store is made at registration and shared by the audit pages opened later. The
    // factory owns it and the screen gets a plain pointer, so the registered factory has to
    // outlive the screen.
    pages.add(ui::pages::audit, [&runtime, categories = std::make_shared<data::ShopCategoryStore>(docs)](
                                        const ui::ShopArgs &args) -> QWidget * {
        return new ui::AuditLogScreen(runtime.serverUrl(), runtime.serverAccess().token, args.user.shopId,
                runtime.audit(), categories.get());
    });
    pages.add(ui::pages::commission, [&docs, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
        return new ui::CommissionReportScreen(args.user.shopId, finance.code(), docs, clock);
    });
    pages.add(ui::pages::shiftHistory,
            [&docs, &printing, &runtime, &finance, &clock](const ui::ShopArgs &args) -> QWidget * {
                // Read afresh at each opening, so a changed shop name, logo or printer size shows
                // the next time the page is opened.
                const core::CounterPrefs prefs = core::CounterPrefs::read(runtime.prefs());
                return new ui::ShiftHistoryScreen(
                        {args.user.shopId, prefs.shopName, prefs.shopLogoPath, prefs.printerSize,
                                finance.code()},
                        docs, clock, [&printing] { return printing.printContext(); });
            });
}

} // namespace app
