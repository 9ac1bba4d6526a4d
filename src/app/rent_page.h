#pragma once

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
}

namespace app {

// The rent page: the shop's repository, the acting cashier (else the signed-in user) as
// collector, the shop's name, the open shift and whether the user is an Admin.
void registerRentPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime);

} // namespace app
