#pragma once

// The window that shows a widget's dialogs and message bars.

class QWidget;

namespace ui {

class RootWindow;

// The root window `context` is in (RootWindow::of); for a widget in none — a screen still
// being built before it is placed, one already taken off its page stack, work that outlived
// its screen, or no widget at all — the program's own window as Qt lists its top-level
// widgets: the active one, else the first one shown, else the first. Null when the program
// has no root window.
RootWindow *hostWindow(const QWidget *context);

} // namespace ui
