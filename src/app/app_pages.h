#pragma once

// The pages screens open by id (ui/kit/page_registry.h), registered with the screens that
// make them: every id of ui::pages that names a screen of the program (the settings screen's
// shop configuration and local data rows stay placeholders until theirs exist).

namespace core {
class FirebaseAuth;
class FirebaseFirestore;
class SeatTicker;
struct TillStaff;
} // namespace core

namespace ui {
class GameSounds;
class PageRegistry;
struct CounterShared;
struct PrintingServices;
struct SignInServices;
} // namespace ui

namespace app {

// The pages read and write the shop's documents through `docs` and show live seat clocks on
// `ticker` (both outliving the pages) and ask `staff` who is at the till and what they may do
// (it must outlive the registry); the login, new-shop and sale pages work with `signIn`,
// read when a page is made (it must outlive the registry); the staff page makes logins through
// the staff-login auth facade `staffAuth` (outliving the pages); the printing pages print with
// `printing` and the sale screen shares `counter` with every counter (both read when a page is
// made and outliving the registry too); the reward games play through `sounds` when given,
// else silently.
void registerPages(ui::PageRegistry &pages, core::FirebaseFirestore &docs, core::SeatTicker &ticker,
        const core::TillStaff &staff, const ui::SignInServices &signIn, core::FirebaseAuth &staffAuth,
        const ui::PrintingServices &printing, const ui::CounterShared &counter,
        ui::GameSounds *sounds = nullptr);

} // namespace app
