/*
 * Runs the boot as one coroutine that ends with either the root window or an error screen, then
 * starts the deferred work and the network. First paint, a timer and the error screen all lead to
 * runAfterFirstWindow(), where a flag lets only the first arrival through. Both coroutines watch
 * their own object through a QPointer and stop after an await if it has gone. The message hook's
 * state sits in function-level statics, so one Startup at a time can have its hooks installed.
 */
#include "app/startup.h"

#include "app/guarded_application.h"
#include "base/async.h"
#include "base/boot_log.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "ui/services/notif_service.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/pages/startup_error_screen.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace app {

namespace {

// The handler that was in place before ours, which toolkitMessage() passes messages on to. Null
// until the hooks go in and again once the destructor has put it back.
QtMessageHandler &previousMessageHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

// The boot log of the start-up whose hooks are installed; Qt's handler is a bare function.
base::BootLog *&toolkitLog()
{
    static base::BootLog *log = nullptr;
    return log;
}

// Qt's own warnings are how the toolkit reports layout, painting and style errors.
void toolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    base::BootLog *log = toolkitLog();
    // Debug and info messages stay out of the boot log, but like the rest they still reach the
    // previous handler below.
    if (log && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
        log->log(QStringLiteral("Qt: ") + message);
    if (QtMessageHandler previous = previousMessageHandler())
        previous(type, context, message);
}

// The root counts as part of its own tree. A null object gives false, so an error without a
// receiver is treated as a platform error.
bool inTree(const QObject *object, const QObject *root)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == root)
            return true;
    }
    return false;
}

// The runtime's own errors may already name the database; the prefix is written once.
QString databaseMessage(const QString &error)
{
    const QString prefix = QStringLiteral("ຖານຂໍ້ມູນ: ");
    return error.startsWith(prefix) ? error : prefix + error;
}

} // namespace

QString version()
{
    return QStringLiteral(VEXLO_VERSION);
}

Startup::Startup(base::Prefs &prefs, base::BootLog &bootLog, StartupSteps steps)
    : _prefs(prefs)
    , _bootLog(bootLog)
    , _steps(std::move(steps))
{ }

Startup::~Startup()
{
    // Without installed hooks, as after a failed runtime init, there is nothing to undo, and
    // passing the null previous handler would reset Qt to its default one. The error handler
    // captures this object and the log pointer refers to a log it does not own, so neither may
    // stay behind.
    if (_hooksInstalled) {
        if (_steps.application)
            _steps.application->setErrorHandler({});
        qInstallMessageHandler(previousMessageHandler());
        previousMessageHandler() = nullptr;
        toolkitLog() = nullptr;
    }
}

QCoro::Task<> Startup::legacyMain()
{
    QPointer<Startup> self(this);

    _bootLog.log(QStringLiteral("===== main: start (v%1) =====").arg(version()));

    try {
        // Thrown inside the try, so a missing step takes the same path to the error screen as a
        // failing one.
        if (!_steps.initRuntime)
            throw base::Error(QStringLiteral("runtime missing"));
        co_await _steps.initRuntime();
    } catch (const std::exception &e) {
        // The object may have been deleted during the await; no member may be touched before this
        // check.
        if (!self)
            co_return;
        const QString text = base::errorText(e);
        base::printConsole(QStringLiteral("🔥 runtime init failed: ") + text);
        _bootLog.log(QStringLiteral("main: RUNTIME INIT FAILED: ") + text);
        // _runtimeReady is still false here, so the error screen runs the deferred work but starts
        // no network.
        showStartupError(databaseMessage(text));
        Q_EMIT finished();
        co_return;
    }
    if (!self)
        co_return;
    // Set before the root is built: if building fails later, the error screen still lets the
    // network start.
    _runtimeReady = true;
    _bootLog.log(QStringLiteral("main: local db + auth ok"));

    if (_steps.initBoxStore) {
        try {
            co_await _steps.initBoxStore();
        } catch (const std::exception &e) {
            base::printConsole(QStringLiteral("Box store init error: ") + base::errorText(e));
        }
        if (!self)
            co_return;
    }

    try {
        if (_steps.initNotifications)
            co_await _steps.initNotifications();
        else
            co_await ui::NotifService::init();
    } catch (const std::exception &e) {
        base::printConsole(QStringLiteral("Notif init error: ") + base::errorText(e));
    }
    // The last such check, because nothing below awaits.
    if (!self)
        co_return;

    if (_steps.loadSounds) {
        try {
            _steps.loadSounds();
        } catch (const std::exception &e) {
            base::printConsole(QStringLiteral("GameSounds load error: ") + base::errorText(e));
        }
    }

    installErrorHooks();
    applyThemeAndLanguage();
    _bootLog.log(QStringLiteral("main: before runRootApp"));
    runRootApp();
    Q_EMIT finished();
}

void Startup::installErrorHooks()
{
    // Set before the handler is swapped in, so the first message it receives already finds the
    // log.
    toolkitLog() = &_bootLog;
    previousMessageHandler() = qInstallMessageHandler(toolkitMessage);
    if (_steps.application)
        _steps.application->setErrorHandler(
                [this](QObject *receiver, const std::exception &e) { onEventError(receiver, e); });
    _hooksInstalled = true;
}

void Startup::applyThemeAndLanguage()
{
    if (!_steps.notifiers)
        return;
    try {
        // A false preference leaves the notifier's theme as it is. If this read throws, the
        // language is not applied either.
        if (core::devicePrefs::darkMode.read(_prefs))
            _steps.notifiers->theme.setValue(ui::ThemeMode::Dark);
        _steps.notifiers->locale.setValue(core::devicePrefs::language.read(_prefs));
    } catch (const std::exception &e) {
        base::printConsole(QStringLiteral("Load theme/lang error: ") + base::errorText(e));
    }
}

void Startup::runRootApp()
{
    try {
        if (!_steps.buildRoot)
            throw base::Error(QStringLiteral("root application missing"));
        _root = _steps.buildRoot();
        // The filter goes in before show() so that the first paint cannot be missed.
        _root->installEventFilter(this);
        _root->show();
        // A window started minimised is not painted until it is restored.
        QTimer::singleShot(std::max(0, _steps.firstPaintWaitMs), this, [this] { runAfterFirstWindow(); });
    } catch (const std::exception &e) {
        // If buildRoot threw, _root is still null and onUncaught() shows the error screen;
        // legacyMain() emits finished() either way.
        onUncaught(e);
    }
}

bool Startup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == _root.get()) {
        // Only the first paint matters. The event is not consumed, so the window still paints
        // itself.
        watched->removeEventFilter(this);
        // On the next turn: this paint, the first window's, goes out first.
        QMetaObject::invokeMethod(this, [this] { runAfterFirstWindow(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void Startup::runAfterFirstWindow()
{
    // With the default wait, a paint after 40 ms does the work and the timer at 2000 ms returns
    // here. The flag is set before the step runs, so a nested call cannot run it twice.
    if (_afterFirstWindowRun)
        return;
    _afterFirstWindowRun = true;
    if (_steps.afterFirstWindow) {
        try {
            _steps.afterFirstWindow();
        } catch (const std::exception &e) {
            base::printConsole(QStringLiteral("After first window error: ") + base::errorText(e));
        }
    }
    if (_runtimeReady)
        base::spawn(startNetwork(), QStringLiteral("network start"));
}

QCoro::Task<> Startup::startNetwork()
{
    QPointer<Startup> self(this);
    // Every request takes the trust store as it is when made: the roots go in first. They are
    // read on a worker while the saved session is read here.
    std::optional<QCoro::Task<>> roots;
    // A QCoro task starts running when it is called, so the read proceeds while the session is
    // restored; it is only awaited further down.
    if (_steps.installTrustedRoots)
        roots.emplace(_steps.installTrustedRoots());
    if (_steps.restoreSession) {
        try {
            co_await _steps.restoreSession();
        } catch (const std::exception &e) {
            base::printConsole(QStringLiteral("Session restore error: ") + base::errorText(e));
        }
        if (!self)
            co_return;
    }
    if (roots) {
        try {
            // An exception from the roots' coroutine is held in its task and comes out at this
            // await, which is why the try stands here.
            co_await std::move(*roots);
        } catch (const std::exception &e) {
            base::printConsole(QStringLiteral("Trusted roots error: ") + base::errorText(e));
        }
        if (!self)
            co_return;
    }
    // Reached even when the session or the roots failed, as both errors are only printed.
    if (_steps.startNetwork) {
        try {
            _steps.startNetwork();
        } catch (const std::exception &e) {
            base::printConsole(QStringLiteral("Network start error: ") + base::errorText(e));
        }
    }
}

void Startup::onUncaught(const std::exception &error)
{
    const QString text = base::errorText(error);
    _bootLog.log(QStringLiteral("UNCAUGHT: ") + text);
    base::printConsole(QStringLiteral("🔥 uncaught: ") + text);
    // Once the root has built, the error is only logged and the window stays; before that the
    // error screen takes its place.
    if (!_root || !_root->hasBuilt())
        showStartupError(text);
}

void Startup::onPlatformError(const std::exception &error)
{
    const QString text = base::errorText(error);
    base::printConsole(QStringLiteral("⚠️ Uncaught: ") + text);
    _bootLog.log(QStringLiteral("UNCAUGHT(platform): ") + text);
}

void Startup::onEventError(QObject *receiver, const std::exception &error)
{
    // A button whose parent chain ends at the root goes to onUncaught(). An object outside that
    // chain, or any receiver while there is no root, is only logged and leaves the windows alone.
    if (_root && inTree(receiver, _root.get()))
        onUncaught(error);
    else
        onPlatformError(error);
}

void Startup::showStartupError(const QString &message)
{
    // The callers log the error before calling, because the screen below is given the log's text
    // as it stands at that moment.
    _root.reset();
    // The error screen's text needs what the first window could do without.
    runAfterFirstWindow();
    _errorScreen = std::make_unique<ui::StartupErrorScreen>(message, _bootLog.text());
    _errorScreen->show();
}

} // namespace app

#include "moc_startup.cpp"
