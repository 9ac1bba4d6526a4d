/*
 * Drives the boot log with a hand-set clock and checks the text it keeps. Lines reach it by direct
 * calls to log() or, once it is installed as the log sink, through base::logLine.
 */
#include "base/boot_log.h"

#include "base/clock.h"
#include "base/log.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Goes through local time, so an expected stamp such as 09:05:03.007 holds in whatever time zone
// the tests run.
qint64 localMs(int h, int m, int s, int ms)
{
    return QDateTime(QDate(2025, 3, 14), QTime(h, m, s, ms)).toMSecsSinceEpoch();
}

TEST(BootLog, KeepsTheLast120Lines)
{
    base::ManualClock clock(localMs(10, 0, 0, 0));
    base::BootLog log(clock, [](const QString &) {});
    // One line more than the log holds: m1 falls out, leaving m2 to m121.
    for (int i = 1; i <= 121; ++i)
        log.log(QStringLiteral("m%1").arg(i));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 120);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("  m2")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("  m121")));
    // 120 entries have 119 breaks between them, so text() ends without one.
    EXPECT_EQ(log.text().count(QLatin1Char('\n')), 119);
    log.clear();
    EXPECT_EQ(log.text(), QString());
}

TEST(BootLog, StampsLocalTimeAndEchoesOnlyTheMessage)
{
    base::ManualClock clock(localMs(9, 5, 3, 7));
    QStringList console;
    base::BootLog log(clock, [&](const QString &line) { console << line; });
    log.log(QStringLiteral("hello"));
    log.log(QStringLiteral("two\nparts"));
    EXPECT_EQ(log.lines().value(0), QStringLiteral("09:05:03.007  hello"));
    // A message with a line break stays one entry of the list.
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines().value(1), QStringLiteral("09:05:03.007  two\nparts"));
    EXPECT_EQ(console.value(0), QStringLiteral("[boot] hello"));
}

TEST(BootLog, ReceivesEveryLogLineOnceInstalledAsSink)
{
    base::ManualClock clock(localMs(23, 59, 59, 999));
    base::BootLog log(clock, [](const QString &) {});
    log.installAsLogSink();
    base::logLine(QStringLiteral("sync: pushed 3"));
    // The sink is global and this log is a local, so it is detached before it goes out of scope.
    base::setLogSink({});
    base::logLine(QStringLiteral("after detach"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("23:59:59.999  sync: pushed 3")});
}

} // namespace
