/*
 * Restores the window's place when constructed, then watches the window's events to store it
 * again. Moves, resizes and state changes only start a timer, while a close or the program's quit
 * saves at once; all of them end in save(), which leaves a full-screen window unrecorded.
 */
#include "app/window_placement.h"

#include "base/prefs.h"
#include "core/counter/device_settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace app {

WindowPlacement::WindowPlacement(QWidget &window, base::Prefs &prefs)
    : QObject(&window)
    , _window(window)
    , _prefs(prefs)
    , _saveSoon(new QTimer(this))
{
    // Comes before the filter is installed, so the changes made here are not taken for the
    // cashier's.
    restore();
    window.installEventFilter(this);
    _saveSoon->setSingleShot(true);
    _saveSoon->setInterval(kSaveDelayMs);
    connect(_saveSoon, &QTimer::timeout, this, &WindowPlacement::save);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::save);
}

void WindowPlacement::fill(Qt::WindowState state)
{
    QScreen *screen = _window.screen() ? _window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        _window.setGeometry(state == Qt::WindowFullScreen ? screen->geometry() : screen->availableGeometry());
    // Set after the geometry, so the window already has the filled size if the state has no
    // effect.
    _window.setWindowState(state);
}

void WindowPlacement::restore()
{
    if (core::devicePrefs::fullScreen.read(_prefs)) {
        fill(Qt::WindowFullScreen);
        return;
    }
    const QByteArray saved = QByteArray::fromBase64(core::devicePrefs::windowGeometry.read(_prefs).toLatin1());
    // Qt puts a saved place that no screen shows any more back on a screen.
    if (!saved.isEmpty() && _window.restoreGeometry(saved)) {
        // The saved geometry may come from another screen size, so a maximised window is fitted
        // afresh to the screen it is on now.
        if (_window.windowState() & Qt::WindowMaximized)
            fill(Qt::WindowMaximized);
        return;
    }
    fill(Qt::WindowMaximized);
}

void WindowPlacement::save()
{
    // A save still pending would only write the same place again.
    _saveSoon->stop();
    if (_window.windowState() & Qt::WindowFullScreen)
        return; // chosen by the shop, not a size to remember
    core::devicePrefs::windowGeometry.write(_prefs, QString::fromLatin1(_window.saveGeometry().toBase64()));
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &_window) {
        switch (event->type()) {
        case QEvent::Close:
            save();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // start() restarts a running timer, so a drag is written once: with moves at 0, 400
            // and 900 ms, the save comes at about 1900 ms.
            if (_window.isVisible())
                _saveSoon->start();
            break;
        default:
            break;
        }
    }
    // The event is only observed, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace app

#include "moc_window_placement.cpp"
