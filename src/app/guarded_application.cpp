/*
 * Wraps Qt's event delivery so that a C++ exception ends in report(), which calls the installed
 * handler or, with none set, writes to the log.
 */
#include "app/guarded_application.h"

#include "base/error.h"
#include "base/log.h"

#include <stdexcept>

namespace app {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

void GuardedApplication::setErrorHandler(ErrorHandler h)
{
    _handler = std::move(h);
}

void GuardedApplication::report(QObject *receiver, const std::exception &e) const
{
    if (_handler)
        _handler(receiver, e);
    else
        base::logLine(QStringLiteral("uncaught in event handler: ") + base::errorText(e));
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(receiver, e);
    } catch (...) {
        // A thrown value of another type has no what(), so it is reported as a runtime_error,
        // which fits the handler's signature.
        report(receiver, std::runtime_error("unknown exception"));
    }
    // After a caught exception the event counts as not handled.
    return false;
}

} // namespace app
