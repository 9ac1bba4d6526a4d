#pragma once

// The sales dashboard as a page of the program, made for the signed-in shop with its
// products, the rollup and live count of the report services, the shop's store and the
// workbook export.

namespace core {
class FirebaseFirestore;
}

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
}

namespace app {

void registerDashboardPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::FirebaseFirestore &docs);

} // namespace app
