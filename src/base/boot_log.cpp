/*
 * Stamps each message with the clock's local time and appends it to a bounded queue, dropping the
 * oldest past the limit. Readers get a copy taken under the same mutex, so they can join or show
 * it while other threads log.
 */
#include "base/boot_log.h"

#include "base/log.h"

#include <QMutexLocker>

#include <cstdio>

namespace base {

BootLog::BootLog(const Clock &clock, Console console)
    : _clock(clock)
    , _console(console ? std::move(console) : Console(printConsole))
{ }

void BootLog::log(const QString &message)
{
    const QString stamp = _clock.nowLocal().toString(QStringLiteral("HH:mm:ss.zzz"));
    {
        QMutexLocker lock(&_mutex);
        _lines.push_back(stamp + QStringLiteral("  ") + message);
        while (_lines.size() > std::size_t(maxLines))
            _lines.pop_front();
    }
    // Called after the lock is released, so a slow console does not hold up readers or other
    // loggers.
    _console(QStringLiteral("[boot] ") + message);
}

QStringList BootLog::lines() const
{
    QMutexLocker lock(&_mutex);
    return QStringList(_lines.begin(), _lines.end());
}

QString BootLog::text() const
{
    return lines().join(QLatin1Char('\n'));
}

void BootLog::clear()
{
    QMutexLocker lock(&_mutex);
    _lines.clear();
}

void BootLog::installAsLogSink()
{
    setLogSink([this](const QString &line) { log(line); });
}

void printConsole(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace base
