#pragma once

// The sales dashboard as a page of the program, made for the signed-in shop with its
// products, the rollup and live count of the report services, the shop's store and the
// workbook export.

namespace core {
class FirebaseFirestore;
}

namespace ui {
class LocaleNotifier;
class PageRegistry;
} // namespace ui

namespace app {

// The dashboard's title is in the language of `locale` (outliving the pages).
void registerDashboardPages(ui::PageRegistry &pages, core::FirebaseFirestore &docs, const ui::LocaleNotifier &locale);

} // namespace app
