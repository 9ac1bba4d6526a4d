#include "core/common/date_time.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTimeZone>

#include <algorithm>
#include <ctime>
#include <vector>

using core::DateTime;
using core::LocalWallTimes;

namespace {

// A local date and time as parseIso reads it, `wallMs` counting the local time as if it were UTC.
QString wallText(qint64 wallMs)
{
    return QDateTime::fromMSecsSinceEpoch(wallMs, Qt::UTC)
            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

// Local texts read through LocalWallTimes against parseIso's own conversion, in zones with
// and without summer time (Lord Howe moves half an hour, Sao Paulo stopped in 2019, Apia
// skipped a day in 2011): local times every 20 minutes for three days either side of each
// change of offset (the hour skipped and the hour repeated among them), a sweep at an odd
// step with microseconds, years the zones' history makes odd, read forward and backward.
TEST(LocalWallTimes, ReadsEveryLocalTimeAsTheFullConversion)
{
    const QByteArray kept = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        qputenv("TZ", kept);
        tzset();
    });
    const char *zones[] = {"Asia/Vientiane", "Europe/Berlin", "Australia/Lord_Howe",
            "America/Sao_Paulo", "Pacific/Apia", "UTC"};
    constexpr qint64 kMinute = 60000;
    constexpr qint64 kDay = 86400000;
    for (const char *zone : zones) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        const QTimeZone tz(zone);
        ASSERT_TRUE(tz.isValid());
        QStringList texts;
        for (int year : {1900, 1945, 1970, 1971, 2011, 2016, 2019, 2025, 2099, 2100, 2300}) {
            const QDateTime jan(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
            texts.append(wallText(jan.toMSecsSinceEpoch()));
            for (const QTimeZone::OffsetData &t :
                    tz.transitions(jan, QDateTime(QDate(year, 12, 31), QTime(23, 0), Qt::UTC))) {
                const qint64 wall = t.atUtc.toMSecsSinceEpoch() + qint64(t.offsetFromUtc) * 1000;
                for (qint64 d = -3 * kDay; d <= 3 * kDay; d += 20 * kMinute)
                    texts.append(wallText(wall + d));
            }
        }
        const qint64 from = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        for (qint64 i = 0; i < 2000; ++i)
            texts.append(wallText(from + i * 4409999) + QString::number(i % 1000).rightJustified(3, u'0'));

        LocalWallTimes times;
        int wrong = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString &text : texts) {
                const std::optional<DateTime> full = DateTime::parseIso(text);
                const std::optional<DateTime> read = DateTime::parseIso(text, times);
                const bool same = full.has_value() == read.has_value()
                        && (!full || (full->micros() == read->micros() && full->zone() == read->zone()));
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << text.toStdString() << ": "
                                  << (read ? std::to_string(read->micros()) : "none") << " against "
                                  << (full ? std::to_string(full->micros()) : "none");
            }
            std::reverse(texts.begin(), texts.end());
        }
    }
}
