#pragma once

// The sales dashboard as a page of the program, made for the signed-in shop with its
// products, the rollup and live count of the report services, the shop's store and the
// workbook export; the bill's corrections and the profit figures are offered as `perms` allows.

namespace core {
class FirebaseFirestore;
class Perms;
} // namespace core

namespace ui {
class PageRegistry;
}

namespace app {

void registerDashboardPages(ui::PageRegistry &pages, core::FirebaseFirestore &docs, const core::Perms &perms);

} // namespace app
