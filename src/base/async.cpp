#include "base/async.h"

#include "base/error.h"
#include "base/log.h"

namespace base {

namespace {

QCoro::Task<> runGuarded(QCoro::Task<> task, QString what,
                         std::function<void(const std::exception &)> onError)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logLine(what + QStringLiteral(": ") + errorText(e));
        if (onError)
            onError(e);
    } catch (...) {
        logLine(what + QStringLiteral(": unknown failure"));
    }
}

} // namespace

void spawn(QCoro::Task<> task, QString what, std::function<void(const std::exception &)> onError)
{
    // The wrapper task holds the inner one; QCoro keeps a started, unawaited task alive
    // until it finishes.
    runGuarded(std::move(task), std::move(what), std::move(onError));
}

} // namespace base
