#pragma once

// The start-up sequence (legacyMain): each step awaited after the one before.
//
//   1  the application object exists (main)          8  NotifService.init        (guarded)
//   2  (the trusted roots: at 16)                    9  GameSounds.load          (guarded)
//   3  boot line "===== main: start (v...) ====="    10  toolkit error hook: Qt's warnings -> boot log
//   4  error view: Navigator builds pages guarded    11  platform error hook: escaped exceptions
//   5  runtime init: a failure shows the start-up    12  darkMode, language      (guarded)
//      error screen and nothing further runs         13  "main: before runRootApp"
//   6  "main: local db + auth ok"                    14  root application in the guarded scope
//   7  box store                          (guarded)
//  15  after the root window's first paint (or before the start-up error screen): the work
//      the first window does not need (afterFirstWindow, guarded)
//  16  then, once the runtime is open: trusted roots, read off the event-loop thread
//      (guarded), then the runtime's network start (guarded); a root window never painted
//      (started minimised) runs 15 and 16 after StartupSteps::firstPaintWaitMs
//
// A guarded step's failure is printed and the next step runs. In the guarded scope, an
// exception that escapes an event handler of the root window's tree is written as
// "UNCAUGHT: "; before the root has built it replaces the root with the start-up error screen.
// One that escapes any other object's handler is a platform error, "UNCAUGHT(platform): ",
// and counts as handled. Owned by `main` for the life of the program.

#include "app/startup_steps.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <exception>
#include <memory>

namespace base {
class BootLog;
class Prefs;
} // namespace base

namespace ui {
class RootWindow;
class StartupErrorScreen;
} // namespace ui

namespace app {

// The application's version, "0.4.15".
QString version();

class Startup : public QObject
{
    Q_OBJECT
public:
    // Writes its milestones to `bootLog` and shows it on the start-up error screen; both must
    // outlive it.
    Startup(base::Prefs &prefs, base::BootLog &bootLog, StartupSteps steps);
    ~Startup() override;

    QCoro::Task<> legacyMain();

    ui::RootWindow *root() const { return _root.get(); }
    ui::StartupErrorScreen *errorScreen() const { return _errorScreen.get(); }

    // Handlers of the guarded scope and of the platform, and the router between them that the
    // application's notify() calls.
    void onUncaught(const std::exception &error);
    void onPlatformError(const std::exception &error);
    void onEventError(QObject *receiver, const std::exception &error);

Q_SIGNALS:
    // The root application has been handed over, or the start-up error screen shown.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runAfterFirstWindow();
    QCoro::Task<> startNetwork();
    void installErrorHooks();
    void applyThemeAndLanguage();
    void runRootApp();
    void showStartupError(const QString &message);

    base::Prefs &_prefs;
    base::BootLog &_bootLog;
    StartupSteps _steps;
    std::unique_ptr<ui::RootWindow> _root;
    std::unique_ptr<ui::StartupErrorScreen> _errorScreen;
    bool _hooksInstalled = false;
    bool _afterFirstWindowRun = false;
    bool _runtimeReady = false; // the runtime's init succeeded: its network may start
};

} // namespace app
