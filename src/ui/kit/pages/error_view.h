#pragma once

// The quiet page shown in place of a page whose building failed: a refresh icon and
// "loading this page failed, try again or reopen the app". The failure itself goes to the boot
// log, never to the screen.

#include <QWidget>

#include <exception>

namespace ui {

class ErrorView : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorView(QWidget *parent = nullptr);

    // Writes a view failure to the boot log.
    static void report(const std::exception &e);
};

} // namespace ui
