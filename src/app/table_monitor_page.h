#pragma once

// The table monitor as a page of the program: made for the signed-in shop from the zone
// preferences the counter writes whenever it applies the shop configuration, the shop's
// add-on products, and rounds saved through the shop's store.

namespace ui {
class PageRegistry;
}

namespace app {

void registerTableMonitorPage(ui::PageRegistry &pages);

} // namespace app
