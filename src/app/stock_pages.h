#pragma once

// The stock room's pages: the stock management screen (opened from the side menu and from the
// counter's out-of-stock prompt) and the last stock reconcile's result, made for the signed-in
// shop with the services it needs; the stock screen asks the staff's `perms` what the person at
// the till may do, and redraws when the staff's cashier changes.

namespace core {
class FirebaseFirestore;
class ShopFinance;
struct TillStaff;
} // namespace core

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
struct PrintingServices;
} // namespace ui

namespace app {

// The stock room prints its labels through `printing`, which outlives the pages, as does
// `finance` (the shop's base currency).
void registerStockPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime,
        core::FirebaseFirestore &docs, const core::TillStaff &staff,
        const ui::PrintingServices &printing, const core::ShopFinance &finance);

} // namespace app
