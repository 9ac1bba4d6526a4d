#pragma once

// Where the program's one window sits on the cashier's screen. On the first start it fills
// the screen it opens on (maximised), or the whole screen without a frame where the shop set
// "full_screen"; afterwards it comes back at the size and place it had when it was closed
// (a window that was maximised comes back maximised). A filled screen is first placed on the
// screen's available area, so without a window manager to maximise it (a kiosk that starts
// straight into the program) it still covers the screen. The place is kept in the device's
// preferences under "window_geometry" shortly after each move or resize, when the window
// closes and when the program quits, so an exit that skips the close keeps it too.
// Event-loop thread.

#include <QObject>

class QTimer;
class QWidget;

namespace base {
class Prefs;
}

namespace app {

class WindowPlacement : public QObject
{
    Q_OBJECT
public:
    // Sets the state and geometry `window` is shown with (it is not shown here) and keeps
    // its place when it closes. Parented to `window`; `prefs` must outlive it.
    WindowPlacement(QWidget &window, base::Prefs &prefs);

    // The place `window` has now, written to the preferences.
    void save();

    // How long after the last move or resize the place is written.
    static constexpr int kSaveDelayMs = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();
    // Places the window on the available area of the screen it opens on, before `state`.
    void fill(Qt::WindowState state);

    QWidget &_window;
    base::Prefs &_prefs;
    QTimer *_saveSoon;
};

} // namespace app
