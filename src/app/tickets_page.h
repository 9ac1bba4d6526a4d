#pragma once

namespace core {
class SeatTicker;
}

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
}

namespace app {

// The tickets page and the ticket types page: the shop's repository, the acting cashier (else
// the signed-in user) as seller and gate staff, the open shift, the shop's name, whether the
// user is an Admin, the printing, the desktop share and the program's seat ticker.
void registerTicketsPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::SeatTicker &ticker);

} // namespace app
