#pragma once

// The steps start-up runs, given by `main` (and by tests). Only initRuntime and buildRoot
// are required; a missing optional step is skipped.

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace ui {
class RootWindow;
struct ShellNotifiers;
} // namespace ui

namespace app {

class GuardedApplication;

struct StartupSteps
{
    // Adds the built-in root certificates to the TLS trust store.
    std::function<void()> installTrustedRoots;
    // Opens the data and authentication layers; a throw (a base::Error such as
    // base::SqlError) is fatal for this run and shows the start-up error screen.
    std::function<QCoro::Task<>()> initRuntime;
    // The key-value box store of the daily rollup.
    std::function<QCoro::Task<>()> initBoxStore;
    // NotifService::init when none is given.
    std::function<QCoro::Task<>()> initNotifications;
    // GameSounds::load.
    std::function<void()> loadSounds;
    // Builds the root application (ui::RootWindow).
    std::function<std::unique_ptr<ui::RootWindow>()> buildRoot;
    // What the first window does not show and so need not wait for (the fonts' set-up: the
    // intro's page holds no text): run once, on the event loop's turn after the root window's
    // first paint, or before the start-up error screen shows.
    std::function<void()> afterFirstWindow;
    // The theme and language the saved preferences are applied to before the root builds
    // (the ones the root follows); none: nothing is applied.
    ui::ShellNotifiers *notifiers = nullptr;
    // The program's application, which hands an error escaping an event handler to the
    // start-up's handler; none (the tests' plain application): such errors go where Qt sends them.
    GuardedApplication *application = nullptr;
};

} // namespace app
