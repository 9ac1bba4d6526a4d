#pragma once

// The sales dashboard as a page of the program, made for the signed-in shop with its
// products, the rollup and live count of the report services, the shop's store and the
// workbook export; the bill's corrections and the profit figures are offered as `perms` allows.

namespace base {
class Clock;
}

namespace core {
class FirebaseFirestore;
class Perms;
class ShopFinance;
} // namespace core

namespace data {
class LegacyRuntime;
}

namespace ui {
class LocaleNotifier;
class PageRegistry;
struct PrintingServices;
} // namespace ui

namespace app {

class ReportServices;

// The bill and the dashboard's receipts print through `printing`, which outlives the pages;
// the dashboard's title is in the language of `locale` (outliving the pages).
void registerDashboardPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime,
        core::FirebaseFirestore &docs, const core::Perms &perms,
        const ui::PrintingServices &printing, const ui::LocaleNotifier &locale,
        const core::ShopFinance &finance, base::Clock &clock, ReportServices *reports);

} // namespace app
