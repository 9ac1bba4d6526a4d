#pragma once

// Where the program's one window sits on the cashier's screen. On the first start it fills
// the screen it opens on (maximised), or the whole screen without a frame where the shop set
// "full_screen"; afterwards it comes back at the size and place it had when it was closed
// (a window that was maximised comes back maximised). The place is kept in the device's
// preferences under "window_geometry" each time the window closes. Event-loop thread.

#include <QObject>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();

    QWidget &_window;
    base::Prefs &_prefs;
};

} // namespace app
