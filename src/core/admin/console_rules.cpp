#include "core/admin/console_rules.h"

#include "base/random.h"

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
    if (digits.startsWith(u"856"))
        return digits;
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.size() < 8 ? QString() : QStringLiteral("856") + digits;
}

QString lastSeen(std::optional<qint64> ms, const QDateTime &now)
{
    if (!ms)
        return QStringLiteral("ຍັງບໍ່ເຂົ້າໃຊ້");
    const qint64 days = QDateTime::fromMSecsSinceEpoch(*ms).date().daysTo(now.date());
    if (days < 1)
        return QStringLiteral("ມື້ນີ້");
    if (days == 1)
        return QStringLiteral("ມື້ວານ");
    return QString::number(days) + QStringLiteral(" ມື້ກ່ອນ");
}

bool isNew(std::optional<qint64> createdMs, qint64 nowMs)
{
    return createdMs.value_or(0) > nowMs - 259200000LL;
}

bool creationValid(const QString &email, const QString &password)
{
    return email.contains(u'@') && password.trimmed().size() >= 8;
}

} // namespace core::console
