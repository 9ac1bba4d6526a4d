/*
 * Holds the rules for making a shop account and passing its details to the customer. waNumber
 * yields the number that chatLink appends to its path, and welcomeText builds a message that can
 * serve as the link's text. Nothing is kept between calls.
 */
#include "core/admin/console_rules.h"

#include "base/random.h"

#include <QUrlQuery>

namespace core::console {

QString tempPassword(base::Random &random)
{
    return random.chars(1, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ") + random.chars(4, u"abcdefghijklmnopqrstuvwxyz")
            + random.chars(4, u"0123456789");
}

QString waNumber(const QString &phone)
{
    QString digits;
    for (QChar c : phone)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    // Already international, so it returns before the zero stripping and the length check.
    if (digits.startsWith(u"856"))
        return digits;
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    // "020 5512 3456" becomes 02055123456, then 2055123456, then 8562055123456.
    return digits.size() < 8 ? QString() : QStringLiteral("856") + digits;
}

QString lastSeen(std::optional<qint64> ms, const QDateTime &now)
{
    if (!ms)
        return QStringLiteral("ຍັງບໍ່ເຂົ້າໃຊ້");
    // Dates are compared, not hours: 23:59 seen at 00:01 is already one day. A future time gives a
    // negative count and reads as today.
    const qint64 days = QDateTime::fromMSecsSinceEpoch(*ms).date().daysTo(now.date());
    if (days < 1)
        return QStringLiteral("ມື້ນີ້");
    if (days == 1)
        return QStringLiteral("ມື້ວານ");
    return QString::number(days) + QStringLiteral(" ມື້ກ່ອນ");
}

bool isNew(std::optional<qint64> createdMs, qint64 nowMs)
{
    // Exactly 72 hours old is no longer new.
    return createdMs.value_or(0) > nowMs - 259200000LL;
}

bool creationValid(const QString &email, const QString &password)
{
    return email.contains(u'@') && password.trimmed().size() >= 8;
}

QString welcomeText(const QString &email, const QString &password, const QString &downloadUrl)
{
    return QStringLiteral("ບັນຊີ Vexlo Plondi POS ຂອງທ່ານ\nອີເມລ: ") + email + QStringLiteral("\nລະຫັດຜ່ານ: ") + password
            + QStringLiteral("\nດາວໂຫຼດແອັບ: ") + downloadUrl;
}

QUrl chatLink(const QString &linkBase, const QString &chatNumber, const QString &text)
{
    QUrl url(linkBase);
    QString path = url.path();
    // The number must become a path segment of its own, whether or not the base ends in a slash.
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + chatNumber);
    // Given encoded, so "+", "&", "=", "#" and "%" in the text stay text.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    url.setQuery(query);
    return url;
}

} // namespace core::console
