#include "core/rent/rent_periods.h"

#include <QRegularExpression>

#include <algorithm>

namespace core {

namespace {

QDate fromParts(int year, int month, int day)
{
    // Months and days outside their ranges carry over, as calendar arithmetic does.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

} // namespace

std::optional<QDate> parseDayKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return fromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<QDate> parseMonthKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    return fromParts(m.captured(1).toInt(), m.captured(2).toInt(), 1);
}

QString loMonth(int month)
{
    static const QStringList names{
            QStringLiteral("ມັງກອນ"), QStringLiteral("ກຸມພາ"), QStringLiteral("ມີນາ"), QStringLiteral("ເມສາ"),
            QStringLiteral("ພຶດສະພາ"), QStringLiteral("ມິຖຸນາ"), QStringLiteral("ກໍລະກົດ"), QStringLiteral("ສິງຫາ"),
            QStringLiteral("ກັນຍາ"), QStringLiteral("ຕຸລາ"), QStringLiteral("ພະຈິກ"), QStringLiteral("ທັນວາ")};
    return names[std::clamp(month, 1, 12) - 1];
}

QString periodLabel(const QString &key)
{
    if (const std::optional<QDate> day = parseDayKey(key))
        return day->toString(QStringLiteral("dd/MM"));
    if (const std::optional<QDate> month = parseMonthKey(key))
        return loMonth(month->month()) + u' ' + QString::number(month->year()).rightJustified(4, u'0');
    return key;
}

QString periodsSummary(const Tenant &tenant, QStringList keys)
{
    if (keys.isEmpty())
        return {};
    keys.sort();
    QString text = periodLabel(keys.first());
    if (keys.size() > 1)
        text += QStringLiteral(" – ") + periodLabel(keys.last());
    if (!(keys.size() == 1 && tenant.period == RentPeriod::Month))
        text += QStringLiteral(" (%1 ").arg(keys.size()) + tenant.unit() + u')';
    return text;
}

} // namespace core
