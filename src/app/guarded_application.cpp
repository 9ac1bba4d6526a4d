#include "app/guarded_application.h"

#include "base/error.h"
#include "base/log.h"

#include <stdexcept>

namespace app {

namespace {

GuardedApplication::ErrorHandler &handler()
{
    static GuardedApplication::ErrorHandler h;
    return h;
}

void report(QObject *receiver, const std::exception &e)
{
    if (const auto &h = handler())
        h(receiver, e);
    else
        base::logLine(QStringLiteral("uncaught in event handler: ") + base::errorText(e));
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

void GuardedApplication::setErrorHandler(ErrorHandler h)
{
    handler() = std::move(h);
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(receiver, e);
    } catch (...) {
        report(receiver, std::runtime_error("unknown exception"));
    }
    return false;
}

} // namespace app
