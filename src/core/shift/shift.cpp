/*
 * Converts shifts between JSON and the Shift struct. Both readers share one read function, and its
 * Source argument decides what is tolerated: a stored map may hold times in several forms but
 * fails on a malformed amount map, while a document takes timestamp values alone and passes over
 * bad foreign amounts. Each reader then sets the id itself, from the map in one case and from the
 * document's id in the other. toJson does not write the id, so whoever stores its result has to
 * carry the id separately.
 */
#include "core/shift/shift.h"

#include "base/clock.h"
#include "core/common/field_reader.h"
#include "core/common/record_docs.h"
#include "core/money/shop_currency.h"

#include <cmath>

namespace core {

namespace {

enum class Source { StoredMap, Document };

// A time in any of the forms older devices stored: a timestamp value, epoch milliseconds
// (a real truncated), or ISO text. None when it is none of these.
std::optional<DateTime> readAnyTime(const base::Json *v)
{
    if (!v)
        return std::nullopt;
    if (auto ts = DateTime::fromTimestampValue(*v))
        return ts;
    if (v->is_number_integer() || v->is_number_unsigned())
        return DateTime::fromMs(v->get<qint64>());
    if (v->is_number_float()) {
        const double d = std::trunc(v->get<double>());
        // The range is checked before the cast because converting a real that does not fit qint64
        // is undefined. NaN and infinities give no time; 1500.9 reads as 1500 ms.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e15)
            return std::nullopt;
        return DateTime::fromMs(qint64(d));
    }
    return DateTime::parseIso(FieldReader::textOf(*v).trimmed());
}

std::optional<DateTime> readTime(const FieldReader &r, std::string_view key, Source source)
{
    const base::Json *v = r.find(key);
    // A number or ISO text in a document gives no time, and read then takes the clock's time for
    // openTime and none for closeTime.
    if (source == Source::Document)
        return v ? DateTime::fromTimestampValue(*v) : std::nullopt;
    return readAnyTime(v);
}

// Reads a map of currency code to amount, empty when the key is missing. A stored map with a
// malformed entry fails as a whole, while a document loses that entry and keeps the rest.
MoneyMap readAmounts(const FieldReader &r, std::string_view key, Source source)
{
    MoneyMap out;
    const base::Json *v = r.find(key);
    if (!v)
        return out;
    if (!v->is_object()) {
        if (source == Source::Document)
            return out;
        FieldReader::fail(key, "map", v);
    }
    for (const auto &[name, amount] : v->items()) {
        const QString code = base::toQ(name);
        // The key is also the currency the amount is rounded in, so THB and LAK entries each round
        // to their own unit. A null in a stored map becomes zero of its currency.
        if (amount.is_number())
            out.insert(code, base::Money::fromDouble(amount.get<double>(), code));
        else if (source == Source::StoredMap && amount.is_null())
            out.insert(code, base::Money::ofUnits(0, code));
        else if (source == Source::StoredMap)
            FieldReader::fail(key, "map of amounts", &amount);
    }
    return out;
}

Shift read(const base::Json &map, Source source, const QString &currency, const base::Clock &clock)
{
    const FieldReader r(map);
    const auto money = [&r, &currency](std::string_view key) {
        return base::Money::fromDouble(r.real(key), currency);
    };
    Shift s;
    s.openTime = readTime(r, "openTime", source).value_or(DateTime::now(clock));
    s.closeTime = readTime(r, "closeTime", source);
    s.startCash = money("startCash");
    s.endCash = money("endCash");
    s.expectedCash = money("expectedCash");
    s.totalSales = money("totalSales");
    s.totalExpenses = money("totalExpenses");
    s.cashSales = money("cashSales");
    s.cashExpenses = money("cashExpenses");
    s.cashDifference = money("cashDifference");
    s.depositCash = money("depositCash");
    s.debtCash = money("debtCash");
    s.foreignCash = readAmounts(r, "foreignCash", source);
    s.startForeign = readAmounts(r, "startForeign", source);
    s.countedForeign = readAmounts(r, "countedForeign", source);
    // The defaults are opposite: without isOpen a document reads as open and a stored map as
    // closed.
    s.isOpen = source == Source::Document ? r.flag("isOpen", true) : r.isExactlyTrue("isOpen");
    s.branchId = r.optText("branchId");
    s.openedBy = r.anyText("openedBy");
    s.closedBy = r.anyText("closedBy");
    return s;
}

} // namespace

Shift Shift::fromJson(const base::Json &map, const QString &currency, const base::Clock &clock)
{
    Shift s = read(map, Source::StoredMap, currency, clock);
    s.id = FieldReader(map).optText("id");
    return s;
}

Shift Shift::fromFirestore(const QString &docId, const base::Json &data, const QString &currency,
        const base::Clock &clock)
{
    requireDocData(data, QStringLiteral("shift"), docId);
    Shift s = read(data, Source::Document, currency, clock);
    s.id = docIdOf(docId);
    return s;
}

base::Json Shift::toJson() const
{
    base::Json out = base::Json::object();
    out["openTime"] = openTime.toTimestampValue();
    // An open shift writes closeTime as null, so the key is present either way.
    out["closeTime"] = closeTime ? closeTime->toTimestampValue() : base::Json();
    out["startCash"] = base::jReal(startCash.toDouble());
    out["endCash"] = base::jReal(endCash.toDouble());
    out["expectedCash"] = base::jReal(expectedCash.toDouble());
    out["totalSales"] = base::jReal(totalSales.toDouble());
    out["totalExpenses"] = base::jReal(totalExpenses.toDouble());
    out["cashSales"] = base::jReal(cashSales.toDouble());
    out["cashExpenses"] = base::jReal(cashExpenses.toDouble());
    out["cashDifference"] = base::jReal(cashDifference.toDouble());
    // Zero deposits and debts are left out, as are empty startForeign and countedForeign maps
    // further down; foreignCash is written even when empty.
    if (!depositCash.isZero())
        out["depositCash"] = base::jReal(depositCash.toDouble());
    if (!debtCash.isZero())
        out["debtCash"] = base::jReal(debtCash.toDouble());
    out["foreignCash"] = moneyMapJson(foreignCash);
    if (!startForeign.isEmpty())
        out["startForeign"] = moneyMapJson(startForeign);
    if (!countedForeign.isEmpty())
        out["countedForeign"] = moneyMapJson(countedForeign);
    out["isOpen"] = isOpen;
    out["branchId"] = branchId ? base::Json(base::toStd(*branchId)) : base::Json();
    out["openedBy"] = base::toStd(openedBy);
    out["closedBy"] = base::toStd(closedBy);
    return out;
}

} // namespace core
