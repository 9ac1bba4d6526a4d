#include "app/dashboard_pages.h"

#include "app/report_services.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "data/images/file_share.h"
#include "data/reports/dashboard_source.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "docs/excel_service.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/page_registry.h"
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
    std::unique_ptr<data::DashboardSource> source;
    std::unique_ptr<ui::DesktopShareUi> shareUi;
    std::unique_ptr<data::FileShare> share;
    std::unique_ptr<docs::ExcelService> excel;
};

} // namespace

void registerDashboardPages(ui::PageRegistry &pages)
{
    pages.add(ui::pages::salesDashboard, [](const ui::ShopArgs &args) -> QWidget * {
        ReportServices *reports = ReportServices::installed();
        if (!args.user || !reports)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("sales dashboard without a shop"));
        data::PosRepository &repo = data::LegacyRuntime::repoFor(args.user->shopId);
        base::Clock &clock = base::Clock::system();
        auto parts = std::make_unique<DashboardParts>();
        parts->source = std::make_unique<data::DashboardSource>(
                repo, core::FirebaseFirestore::instance(), clock, args.user->shopId);
        parts->shareUi = std::make_unique<ui::DesktopShareUi>(nullptr);
        parts->share = std::make_unique<data::FileShare>(parts->shareUi.get());
        parts->excel = std::make_unique<docs::ExcelService>(*parts->share, clock);
        const std::vector<core::Product> products = repo.loadProducts();
        ui::SalesDashboardModel::Services services{reports->stats(), reports->orderStats(), *parts->source,
                data::LegacyRuntime::prefs(), clock, parts->excel.get()};
        auto *screen = new ui::SalesDashboardScreen(services, QList<core::Product>(products.begin(), products.end()));
        parts.release()->setParent(screen);
        return screen;
    });
}

} // namespace app
