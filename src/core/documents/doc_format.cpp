/*
 * Turns currency codes, amounts and dates into page text. For amounts in words, laoWords handles
 * zero and the sign, laoNumberWords splits off the millions, and laoGroupWords spells up to six
 * digits by position. The helpers return bare words; laoWords appends the unit once at the end.
 */
#include "core/documents/doc_format.h"

#include "base/money.h"

#include <QDateTime>

namespace core {

QString curName(const QString &code)
{
    if (code == u"THB")
        return QStringLiteral("ບາດ");
    if (code == u"USD")
        return QStringLiteral("ໂດລາ");
    if (code == u"CNY")
        return QStringLiteral("ຢວນ");
    return QStringLiteral("ກີບ");
}

QString groupThousands(qint64 value)
{
    return base::formatInteger(value);
}

namespace {

// Words of 0 ≤ g < 1 000 000; 0 gives the empty text.
QString laoGroupWords(qint64 g)
{
    static const char *const digits[] = {"", "ໜຶ່ງ", "ສອງ", "ສາມ", "ສີ່", "ຫ້າ", "ຫົກ", "ເຈັດ", "ແປດ", "ເກົ້າ"};
    static const char *const places[] = {"", "ສິບ", "ຮ້ອຍ", "ພັນ", "ໝື່ນ", "ແສນ"};
    const QString text = QString::number(g);
    if (g == 0)
        return {};
    QString out;
    const int n = int(text.size());
    // p is the digit's power of ten. In 25000 the 2 has p = 4 and gives ສອງໝື່ນ, the 5 has p = 3
    // and gives ຫ້າພັນ, and the zeros add nothing.
    for (int i = 0; i < n; ++i) {
        const int d = text.at(i).digitValue();
        const int p = n - 1 - i;
        if (d == 0)
            continue;
        // Tens are irregular: 10 is ສິບ without a digit word, 20 is ຊາວ, 30 is regular ສາມສິບ.
        if (p == 1) {
            if (d == 1)
                out += QStringLiteral("ສິບ");
            else if (d == 2)
                out += QStringLiteral("ຊາວ");
            else
                out += QString::fromUtf8(digits[d]) + QStringLiteral("ສິບ");
        } else if (p >= 2) {
            out += QString::fromUtf8(digits[d]) + QString::fromUtf8(places[p]);
        } else {
            // A final 1 after higher digits reads ເອັດ, so 21 is ຊາວເອັດ, while 1 alone stays
            // ໜຶ່ງ.
            out += (d == 1 && n > 1) ? QStringLiteral("ເອັດ") : QString::fromUtf8(digits[d]);
        }
    }
    return out;
}

// The words of n ≥ 0 without the unit word; millions read recursively (ລ້ານລ້ານ).
QString laoNumberWords(quint64 n)
{
    if (n < 1000000)
        return laoGroupWords(qint64(n));
    // 2500000 gives ສອງ, ລ້ານ and then ຫ້າແສນ; an exact multiple of a million leaves remainder 0,
    // which adds no words.
    return laoNumberWords(n / 1000000) + QStringLiteral("ລ້ານ") + laoGroupWords(qint64(n % 1000000));
}

} // namespace

QString laoWords(qint64 n, const QString &unit)
{
    if (n == 0)
        return QStringLiteral("ສູນ") + unit;
    // Negating as unsigned also covers the smallest qint64, whose magnitude does not fit in a
    // qint64.
    if (n < 0)
        return QStringLiteral("ລົບ") + laoNumberWords(0 - quint64(n)) + unit;
    return laoNumberWords(quint64(n)) + unit;
}

QString shortDate(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
            .arg(date.day(), 2, 10, QLatin1Char('0'))
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.year());
}

QString shortDateMs(qint64 epochMs)
{
    // The day is taken in the machine's local time zone.
    return shortDate(QDateTime::fromMSecsSinceEpoch(epochMs).date());
}

} // namespace core
