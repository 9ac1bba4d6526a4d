#pragma once

// The stock room's pages: the stock management screen (opened from the side menu and from the
// counter's out-of-stock prompt) and the last stock reconcile's result, made for the signed-in
// shop with the services it needs.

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

void registerStockPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::FirebaseFirestore &docs);

} // namespace app
