#include "app/window_placement.h"

#include "base/prefs.h"
#include "core/counter/device_settings.h"

#include <QByteArray>
#include <QEvent>
#include <QWidget>

namespace app {

WindowPlacement::WindowPlacement(QWidget &window, base::Prefs &prefs)
    : QObject(&window)
    , _window(window)
    , _prefs(prefs)
{
    restore();
    window.installEventFilter(this);
}

void WindowPlacement::restore()
{
    if (core::devicePrefs::fullScreen.read(_prefs)) {
        _window.setWindowState(Qt::WindowFullScreen);
        return;
    }
    const QByteArray saved = QByteArray::fromBase64(core::devicePrefs::windowGeometry.read(_prefs).toLatin1());
    // Qt puts a saved place that no screen shows any more back on a screen.
    if (!saved.isEmpty() && _window.restoreGeometry(saved))
        return;
    _window.setWindowState(Qt::WindowMaximized);
}

void WindowPlacement::save()
{
    if (_window.windowState() & Qt::WindowFullScreen)
        return; // chosen by the shop, not a size to remember
    core::devicePrefs::windowGeometry.write(_prefs, QString::fromLatin1(_window.saveGeometry().toBase64()));
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &_window && event->type() == QEvent::Close)
        save();
    return QObject::eventFilter(watched, event);
}

} // namespace app
