#pragma once

// The program's QApplication. An exception that escapes an event handler or slot would unwind
// through Qt's event dispatch, which Qt does not survive; notify() catches it there and hands
// it to the installed handler (start-up routes it to the boot log), and the program goes on.

#include <QApplication>

#include <exception>
#include <functional>

namespace app {

class GuardedApplication : public QApplication
{
public:
    using ErrorHandler = std::function<void(QObject *receiver, const std::exception &error)>;

    GuardedApplication(int &argc, char **argv);

    void setErrorHandler(ErrorHandler handler);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(QObject *receiver, const std::exception &e) const;

    ErrorHandler _handler; // none: the error is logged
};

} // namespace app
