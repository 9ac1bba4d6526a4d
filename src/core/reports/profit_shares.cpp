/*
 * Carries the partners' list between stored JSON, text fields and ProfitShare values. Reading is
 * lenient: a wrong element is passed over and a wrong type falls back, rather than failing the
 * list. fieldText fills a field, and fieldValue is the one parser that both the running total and
 * the saved rows go through, so the total shown agrees with the percents stored.
 */
#include "core/reports/profit_shares.h"

#include "core/common/num_input.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace core {

std::optional<QList<ProfitShare>> profitSharesFromJson(const base::Json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QList<ProfitShare> out;
    for (const base::Json &e : value) {
        if (!e.is_object())
            continue;
        ProfitShare s;
        // A name of another type is kept as its JSON text, so the number 12 becomes "12"; null or
        // absent leaves the name empty.
        const auto name = e.find("name");
        if (name != e.end() && name->is_string())
            s.name = QString::fromStdString(name->get<std::string>());
        else if (name != e.end() && !name->is_null())
            s.name = QString::fromStdString(name->dump());
        const auto pct = e.find("percent");
        if (pct != e.end() && pct->is_number())
            s.percent = pct->get<double>();
        out.append(s);
    }
    return out;
}

base::Json profitSharesToJson(const QList<ProfitShare> &shares)
{
    base::Json list = base::Json::array();
    for (const ProfitShare &s : shares) {
        base::Json m = base::Json::object();
        m["name"] = s.name.toStdString();
        m["percent"] = s.percent;
        list.push_back(std::move(m));
    }
    return list;
}

namespace shares {

QString fieldText(double percent)
{
    if (percent == 0)
        return {};
    // Below 1e15 a whole double fits qint64 exactly, so the cast loses nothing.
    if (percent == std::floor(percent) && std::abs(percent) < 1e15)
        return QString::number(qint64(percent));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, percent);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

double fieldValue(const QString &text)
{
    return tryParseDouble(stripThousands(text.trimmed())).value_or(0.0);
}

double allottedPercentOf(const QStringList &percentTexts)
{
    double percentSum = 0;
    for (const QString &t : percentTexts)
        percentSum += fieldValue(t);
    return percentSum;
}

bool addsUpTo100(double allottedPercent)
{
    // 99.99, as from three fields of 33.33, must pass; the 1e-9 absorbs the binary error that puts
    // its distance just over 0.01.
    return std::abs(allottedPercent - 100) <= 0.01 + 1e-9;
}

QList<ProfitShare> saved(const QStringList &names, const QStringList &percentTexts)
{
    QList<ProfitShare> out;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].trimmed();
        // value(i) gives an empty text when there are fewer percents than names.
        const double pct = fieldValue(percentTexts.value(i));
        if (name.isEmpty() && pct == 0)
            continue;
        out.append({name.isEmpty() ? QStringLiteral("ຫຸ້ນສ່ວນ ") + QString::number(i + 1) : name, pct});
    }
    return out;
}

} // namespace shares

} // namespace core
