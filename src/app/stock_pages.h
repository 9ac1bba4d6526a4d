#pragma once

// The stock room's pages: the stock management screen (opened from the side menu and from the
// counter's out-of-stock prompt) and the last stock reconcile's result, made for the signed-in
// shop with the services it needs; the stock screen asks `perms` what the person at the till
// may do.

namespace core {
class FirebaseFirestore;
class Perms;
} // namespace core

namespace ui {
class PageRegistry;
}

namespace app {

void registerStockPages(ui::PageRegistry &pages, core::FirebaseFirestore &docs, const core::Perms &perms);

} // namespace app
