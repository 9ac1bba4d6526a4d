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
    // Reads the trusted roots (the system's and the built-in ones) off the event-loop thread
    // and puts them in the TLS trust store. Run after afterFirstWindow once the runtime is
    // open, and awaited before startNetwork: nothing the runtime sends goes out before it.
    std::function<QCoro::Task<>()> installTrustedRoots;
    // Reads the saved session the runtime's start left in the credential store (a call over
    // D-Bus that the first window need not wait for; the splash awaits the session before it
    // decides). Run beside the roots' read, and awaited before startNetwork, whose token
    // refresh needs the session.
    std::function<QCoro::Task<>()> restoreSession;
    // Lets the runtime's held network work go (its token refresh and the shop's sync). Run
    // once, after the roots, when the root window has been painted (or the wait below is
    // over), or when the start-up error screen shows once the runtime is open.
    std::function<void()> startNetwork;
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
    // How long after the root window shows its first paint is waited for before the work
    // above runs anyway: a window started minimised or hidden is not painted.
    int firstPaintWaitMs = 2000;
    // The theme and language the saved preferences are applied to before the root builds
    // (the ones the root follows); none: nothing is applied.
    ui::ShellNotifiers *notifiers = nullptr;
    // The program's application, which hands an error escaping an event handler to the
    // start-up's handler; none (the tests' plain application): such errors go where Qt sends them.
    GuardedApplication *application = nullptr;
};

} // namespace app
