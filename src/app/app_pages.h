#pragma once

// The pages screens open by id (ui/kit/pages/page_registry.h), registered with the screens that
// make them: every id of ui::pages that names a screen of the program (the settings screen's
// shop configuration and local data rows stay placeholders until theirs exist).

#include "ui/kit/sound_player.h"

namespace base {
class Clock;
class Random;
} // namespace base

namespace core {
class FirebaseAuth;
class FirebaseFirestore;
class SeatTicker;
class ShopFinance;
struct TillStaff;
} // namespace core

namespace data {
class ImageLoader;
class LegacyRuntime;
class NetImageCache;
} // namespace data

class QNetworkAccessManager;

namespace ui {
class GameSounds;
class LocationSource;
class PageRegistry;
struct CounterShared;
struct PrintingServices;
struct ShellNotifiers;
struct SignInServices;
} // namespace ui

namespace app {

class ReportServices;

// What the program's pages are made with, all borrowed from the composition root and
// outliving the registry. The pages open over the repositories, preferences and server of
// `runtime`, read and write the shop's documents through `docs`, show live seat clocks on
// `ticker` and ask `staff` who is at the till and what they may do; the login, new-shop and
// sale pages work with `signIn` (read when a page is made); the staff page makes logins
// through the staff-login auth facade `staffAuth`; the printing pages print with `printing`,
// and the sale screen shares `counter` with every counter; the pages follow and set the
// program's theme, language and current shop in `notifiers`; they read the time from `clock`
// and draw codes and ids from `random`; the reward games play through
// `sounds` when given, else silently, and the kitchen's bell and the settings' sound preview
// on players from `soundPlayers` (the program's sound output; none: silently).
// The program's objects the pages share beside the services: the network pictures' cache and
// the shop pictures' loader over it, the network access of the vendor console and of the
// staff logins, and the device's position source (none: the shop settings find no position).
struct PageTools
{
    data::NetImageCache &netImages;
    data::ImageLoader &shopImages;
    QNetworkAccessManager &consoleNetwork;
    QNetworkAccessManager &staffNetwork;
    ui::LocationSource *location = nullptr;
};

struct PageServices
{
    data::LegacyRuntime &runtime;
    core::FirebaseFirestore &docs;
    core::SeatTicker &ticker;
    const core::TillStaff &staff;
    const ui::SignInServices &signIn;
    core::FirebaseAuth &staffAuth;
    const ui::PrintingServices &printing;
    const ui::CounterShared &counter;
    ui::ShellNotifiers &notifiers;
    core::ShopFinance &finance; // the shop's money settings the pages read and set
    base::Clock &clock; // the program's clock
    base::Random &random; // the program's secure random source
    PageTools tools;
    ui::GameSounds *sounds = nullptr;
    // The rollup, the live count and the local orders' switch; none (tests that build pages
    // without the program's): the pages over them refuse to open.
    ReportServices *reports = nullptr;
    ui::SoundPlayerFactory soundPlayers;
};

void registerPages(ui::PageRegistry &pages, const PageServices &services);

} // namespace app
