#pragma once

// The print queue of the printing tests: the fixture (tests/support/cups_fixture.sh) runs cupsd
// with the PDF printer "PDF" and keeps each job's file, which is the PDF Qt made for the job.

#include "base/prefs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace cupstest {

const QString kSpool = QStringLiteral("/var/spool/cups");

inline QString fixtureDir() { return QStringLiteral(VEXLO_CUPS_FIXTURE); }

inline std::set<QString> jobFiles()
{
    const QStringList files = QDir(kSpool).entryList({QStringLiteral("d*-001")}, QDir::Files);
    return {files.begin(), files.end()};
}

// The file of the job that appeared since `before`, waiting up to half a minute for it.
inline QString newJobFile(const std::set<QString> &before)
{
    QString found;
    QTest::qWaitFor(
            [&] {
                for (const QString &f : jobFiles()) {
                    if (!before.count(f)) {
                        found = QDir(kSpool).filePath(f);
                        return true;
                    }
                }
                return false;
            },
            30000);
    return found;
}

inline QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString infoField(const QString &info, const QString &field)
{
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

// The job that appeared since `before` and what pdfinfo says of its file; an empty file when
// none came.
struct SpooledJob
{
    QString file;
    QString info;
    QString field(const QString &name) const { return infoField(info, name); }
};

inline SpooledJob spooledJob(const std::set<QString> &before)
{
    SpooledJob job{newJobFile(before), {}};
    if (!job.file.isEmpty())
        job.info = tool(QStringLiteral("pdfinfo"), {job.file});
    return job;
}

// Skips the test where the run has no print queue.
inline bool queueMissing()
{
    const QString dir = fixtureDir();
    return dir.isEmpty() || QFile::exists(QDir(dir).filePath(QStringLiteral("unavailable")));
}

} // namespace cupstest
