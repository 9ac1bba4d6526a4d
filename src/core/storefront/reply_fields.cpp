/*
 * Turns loosely typed JSON fields and typed text into plain values, answering a map that is not an
 * object with an empty value or nothing instead of an error.
 */
#include "core/storefront/reply_fields.h"

#include "base/json_reader.h"

#include <cmath>

namespace core {

QString replyText(const base::Json &map, const char *key)
{
    return map.is_object() ? base::jAnyText(map, key) : QString();
}

std::optional<qint64> replyWhole(const base::Json &map, const char *key)
{
    const base::Json *v = map.is_object() ? base::jFind(map, key) : nullptr;
    if (!v || !v->is_number())
        return std::nullopt;
    // Unsigned values must be tested before is_number_integer, which holds for them too, so that
    // one above INT64_MAX is capped instead of wrapping negative.
    if (v->is_number_unsigned())
        return qint64(std::min<quint64>(v->get<quint64>(), quint64(INT64_MAX)));
    if (v->is_number_integer())
        return v->get<qint64>();
    const double d = std::trunc(v->get<double>());
    if (std::isnan(d))
        return std::nullopt;
    // The limit sits just below 2^63, about 9.223e18, because casting a double outside the 64-bit
    // range is undefined.
    if (d >= 9.2e18)
        return INT64_MAX;
    if (d <= -9.2e18)
        return INT64_MIN;
    return qint64(d);
}

std::vector<base::Json> replyObjects(const base::Json &map, const char *key)
{
    std::vector<base::Json> out;
    const base::Json *v = map.is_object() ? base::jFind(map, key) : nullptr;
    if (!v || !v->is_array())
        return out;
    for (const base::Json &e : *v)
        if (e.is_object())
            out.push_back(e);
    return out;
}

QString digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// "20,000" gives 20000; a minus sign is dropped like any other non-digit.
qint64 wholeOfDigits(const QString &text)
{
    bool ok = false;
    const qint64 v = digitsOnly(text).toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace core
