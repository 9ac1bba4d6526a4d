#pragma once

// The table monitor as a page of the program: made for the signed-in shop from the zone
// preferences the counter writes whenever it applies the shop configuration, the shop's
// add-on products, and rounds saved through the shop's store.

namespace base {
class Clock;
}

namespace core {
class FirebaseFirestore;
class SeatTicker;
} // namespace core

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
struct PrintingServices;
} // namespace ui

namespace app {

// The monitor reads and writes through `docs`, shows its clocks on `ticker` and starts and
// stamps them on `clock` (all outliving the page), and prints the check bill through
// `printing` as it is when the page opens.
void registerTableMonitorPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::FirebaseFirestore &docs, core::SeatTicker &ticker,
        base::Clock &clock, const ui::PrintingServices &printing);

} // namespace app
