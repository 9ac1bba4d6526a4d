#pragma once

#include <QString>

#include <functional>

namespace base {

// One line of the program's log. The boot log attaches itself as a sink at start-up; until
// then (and in tests) lines go to qInfo. Never log a token, password or PIN.
void logLine(const QString &line);

// The sink receives every line; pass an empty function to detach.
void setLogSink(std::function<void(const QString &)> sink);

} // namespace base

// A programmer's mistake: logged, then `action` runs (return, continue, ...).
#define BASE_CHECK(cond, action)                                                          \
    if (Q_LIKELY(cond)) {                                                                 \
    } else {                                                                              \
        ::base::logLine(QStringLiteral("CHECK failed: " #cond " at " __FILE__ ":%1").arg(__LINE__)); \
        action;                                                                           \
    }                                                                                     \
    do {                                                                                  \
    } while (0)
