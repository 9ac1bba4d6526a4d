#pragma once

// The application-wide key handler of the counter: a keyboard-wedge scanner types a code
// anywhere on the screen and ends it with Enter. It looks at each key press once, as the
// window receives it, and never while the focus is in an editable text (search bars, dialog
// fields and the scan sheet keep their keys), and it looks nothing up while a dialog is open
// (isDialogOpen), and it listens only while the counter is the page on top (isPageOnTop).
// Only an Enter that completes a code of 3 or more
// characters is consumed; every other key goes on to its target. Rules in core::ScanWedge.
// Installed on the application while the counter exists; event-loop thread.

#include "core/sale/scan_wedge.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace base {
class Clock;
}

namespace ui {

// Whether `widget` (the focus widget) is, or lies inside, a text field that can be edited.
bool isEditableText(const QWidget *widget);
// Whether the counter `screen` is the page on top of its navigator (or is in none).
bool isPageOnTop(const QWidget *screen);
// Whether a dialog is open over the counter `screen`: a dialog layer of the root window it is
// shown in, a modal or popup widget, an active dialog window, or the focus inside a dialog.
bool isDialogOpen(const QWidget *screen);

class ScanKeyFilter : public QObject
{
    Q_OBJECT
public:
    // `screen` is the counter the codes are for: its window's dialogs hold them back.
    ScanKeyFilter(const base::Clock &clock, const QWidget *screen,
            std::function<void(const QString &)> onCode, QObject *parent = nullptr);
    ~ScanKeyFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::ScanWedge _wedge;
    QPointer<const QWidget> _screen;
    std::function<void(const QString &)> _onCode;
};

} // namespace ui
