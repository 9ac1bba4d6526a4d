#pragma once

// The pages screens open by id (ui/kit/page_registry.h), registered with the screens that
// make them: every id of ui::pages that names a screen of the program (the settings screen's
// shop configuration and local data rows stay placeholders until theirs exist).

namespace core {
class FirebaseFirestore;
class SeatTicker;
} // namespace core

namespace data {
class LegacyRuntime;
}

namespace ui {
class GameSounds;
class PageRegistry;
struct SignInServices;
} // namespace ui

namespace app {

// The pages open over the repositories, preferences and server of `runtime` and read and
// write the shop's documents through `docs` and show live seat clocks on
// `ticker` (both outliving the pages); the login, new-shop and sale pages work with `signIn`,
// read when a page is made (it must outlive the registry); the reward games play through
// `sounds` when given, else silently.
void registerPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::FirebaseFirestore &docs,
        core::SeatTicker &ticker, const ui::SignInServices &signIn, ui::GameSounds *sounds = nullptr);

} // namespace app
