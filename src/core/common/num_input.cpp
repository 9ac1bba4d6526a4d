/*
 * Turns typed numbers into values and values back into readable text. The parsers strip commas,
 * trim, check the shape themselves and only then let Qt convert, so Qt's wider syntax does not get
 * in. The throwing variants wrap the optional ones, and groupThousands splits a number so that
 * groupDigits sees only its integer digits.
 */
#include "core/common/num_input.h"

#include "core/common/format_error.h"

#include <QRegularExpression>

#include <cmath>

namespace core {

QString stripThousands(const QString &text)
{
    // Commas go wherever they stand, with no check of their grouping: "1,2,3" becomes "123".
    QString out = text;
    out.remove(u',');
    return out;
}

std::optional<double> tryParseDouble(const QString &text)
{
    static const QRegularExpression re(
            QStringLiteral(R"(^[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    const QString s = stripThousands(text).trimmed();
    if (!re.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    // A well-formed text can still be too large for a double, such as "1e999".
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double parseDouble(const QString &text)
{
    const auto v = tryParseDouble(text);
    if (!v)
        throw FormatError(
                QStringLiteral("ຕົວເລກບໍ່ຖືກຕ້ອງ"), QStringLiteral("not a number: %1").arg(text));
    return *v;
}

std::optional<qint64> tryParseInt(const QString &text, int radix)
{
    if (radix < 2 || radix > 36)
        return std::nullopt;
    QString s = stripThousands(text).trimmed();
    bool negative = false;
    if (s.startsWith(u'+') || s.startsWith(u'-')) {
        negative = s.front() == u'-';
        s.remove(0, 1);
    }
    if (s.isEmpty())
        return std::nullopt;
    // One sign is already off, so a second one fails here, as do inner blanks. In radix 16, "f"
    // gives 15 and passes while "g" gives 16 and is refused.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'z')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'Z')
            digit = u - 'A' + 10;
        if (digit < 0 || digit >= radix)
            return std::nullopt;
    }
    bool ok = false;
    // The sign goes back on before converting because the lowest qint64, -9223372036854775808, has
    // no positive counterpart that fits.
    const qint64 v = (negative ? QString(u'-') + s : s).toLongLong(&ok, radix);
    if (!ok)
        return std::nullopt;
    return v;
}

qint64 parseInt(const QString &text)
{
    const auto v = tryParseInt(text);
    if (!v)
        throw FormatError(
                QStringLiteral("ຕົວເລກບໍ່ຖືກຕ້ອງ"), QStringLiteral("not an integer: %1").arg(text));
    return *v;
}

QString groupDigits(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // n - i is the count of digits still to write: with seven digits, commas fall before index
        // 1 (six left) and index 4 (three left).
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString groupThousands(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^(-?)([0-9]+)(\.[0-9]*)?\z)"));
    const auto m = re.match(stripThousands(text));
    if (!m.hasMatch())
        return text;
    return m.captured(1) + groupDigits(m.captured(2)) + m.captured(3);
}

QString quantityText(double quantity)
{
    // 9.75 starts as "9.750" and loses one zero. 1200 starts as "1200.000", and the point stops
    // the loop before it eats the number's own zeros. -0.0001 rounds to "-0.000" and ends as "-0",
    // hence the last check.
    QString text = QString::number(quantity, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace core
