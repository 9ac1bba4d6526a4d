/*
 * Converts between epoch milliseconds and the fixed UTC text of record times. Each direction
 * splits the value into whole days and a time of day and leaves the calendar part to a pair of
 * inverse day-count functions. The two directions round-trip for years 0000 to 9999, since a
 * longer year no longer fits the 24 characters that the parser demands.
 */
#include "server/time_text.h"

#include <charconv>
#include <cstdio>

namespace server {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's civil algorithms);
// plain arithmetic, so no time-zone state or platform call is involved.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years run from March here, so the leap day falls at the end: January and February belong to
    // the year before.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The -3 wraps in unsigned arithmetic and still gives m - 3. For 2000-03-01, era is 5 and doe
    // 0, so the result is 730485 - 719468 = 11017.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, gives 145999
    // / 365 = 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = qint64(yoe) + era * 400 + (m <= 2);
}

bool readInt(std::string_view text, size_t pos, size_t len, int &out)
{
    if (pos + len > text.size())
        return false;
    // from_chars alone would accept a minus sign, so "-5" has to be stopped here.
    for (size_t i = pos; i < pos + len; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return std::from_chars(text.data() + pos, text.data() + pos + len, out).ec == std::errc();
}

} // namespace

std::string formatRecordTime(qint64 epochMs)
{
    qint64 days = epochMs / 86400000;
    qint64 rest = epochMs % 86400000;
    // Division truncates toward zero, so times before 1970 need a step back: -1 becomes day -1
    // with rest 86399999, or 1969-12-31 23:59:59.999Z.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    qint64 y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    const int ms = int(rest % 1000);
    const int secs = int(rest / 1000);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d.%03dZ", static_cast<long long>(y), m, d,
                  secs / 3600, secs / 60 % 60, secs % 60, ms);
    return buf;
}

std::optional<qint64> parseRecordTime(std::string_view text)
{
    // "YYYY-MM-DD HH:MM:SS.mmmZ"
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':' || text[19] != '.' || text[23] != 'Z')
        return std::nullopt;
    int y, mo, d, h, mi, s, ms;
    if (!readInt(text, 0, 4, y) || !readInt(text, 5, 2, mo) || !readInt(text, 8, 2, d)
        || !readInt(text, 11, 2, h) || !readInt(text, 14, 2, mi) || !readInt(text, 17, 2, s)
        || !readInt(text, 20, 3, ms))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400000 + qint64(h) * 3600000 + qint64(mi) * 60000
            + qint64(s) * 1000 + ms;
}

} // namespace server
