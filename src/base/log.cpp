/*
 * Hands each log line to one process-wide sink, or to qInfo when none is set.
 */
#include "base/log.h"

#include <QDebug>

namespace base {

namespace {
std::function<void(const QString &)> &sink()
{
    // Created on first use, so logging works during static initialisation too.
    static std::function<void(const QString &)> s;
    return s;
}
} // namespace

void logLine(const QString &line)
{
    if (auto &s = sink())
        s(line);
    else
        qInfo().noquote() << line;
}

void setLogSink(std::function<void(const QString &)> s)
{
    sink() = std::move(s);
}

} // namespace base
