#pragma once

// The boot log: a small in-memory journal of start-up and navigation milestones, shown on the
// start-up error screen so a shop owner can photograph how far the program got. It keeps the
// last 120 lines, each "HH:mm:ss.zzz  message" in local time, and echoes "[boot] message"
// to the console. The program makes one at start-up and installs it as base::logLine's sink,
// so every layer's log lines land here; the start-up sequence is handed it to write its
// milestones and to show it. Never written to disk; never given a token, password or PIN.
//
// Lines normally arrive on the event-loop thread, but Qt's warnings and worker threads may
// log as well, so the list is guarded by a mutex.

#include "base/clock.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace base {

class BootLog
{
public:
    static constexpr int maxLines = 120;
    using Console = std::function<void(const QString &)>;

    explicit BootLog(const Clock &clock, Console console = {});

    void log(const QString &message);
    QStringList lines() const;
    // The lines joined with "\n"; empty when nothing has been logged.
    QString text() const;
    void clear();

    // Makes this log the receiver of base::logLine.
    void installAsLogSink();

private:
    const Clock &_clock;
    Console _console;
    mutable QMutex _mutex;
    std::deque<QString> _lines;
};

// One line to the console (standard error, UTF-8), bypassing Qt's message handler so the
// toolkit's own error hook cannot loop back into it.
void printConsole(const QString &line);

} // namespace base
