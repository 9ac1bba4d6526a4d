/*
 * Converts an expense to and from its stored map. Reading fills gaps with defaults and settles the
 * date from the first usable source; writing puts down both forms of the date, so a saved expense
 * no longer depends on the clock.
 */
#include "core/sale/expense.h"

#include "base/clock.h"
#include "core/common/field_reader.h"
#include "core/money/shop_currency.h"

namespace core {

Expense Expense::fromJson(const base::Json &map, const QString &currency, const base::Clock &clock)
{
    const FieldReader r(map);
    Expense e;
    e.id = r.text("id");
    e.title = r.text("title");
    e.amount = shopMoney(r.real("amount"), currency);
    const base::Json *date = r.find("date");
    // Text wins over dateMs, and text that does not parse fails without trying dateMs. A date that
    // is not text is ignored and dateMs is tried.
    if (date && date->is_string()) {
        const auto parsed = DateTime::parseIso(base::toQ(date->get_ref<const std::string &>()));
        if (!parsed)
            FieldReader::fail("date", "ISO 8601 date", date);
        e.date = *parsed;
    } else if (const auto ms = r.optTruncated("dateMs")) {
        e.date = DateTime::fromMs(*ms);
    } else {
        // Until the expense is saved again, each reading gives a new date.
        e.date = DateTime::now(clock);
    }
    e.branchId = r.optText("branchId");
    e.category = r.text("category", QStringLiteral("other"));
    e.note = r.text("note");
    e.paymentMethod = r.text("paymentMethod", QStringLiteral("cash"));
    e.recordedBy = r.text("recordedBy");
    e.receipt = r.text("receipt");
    e.ccy = r.anyText("ccy", QStringLiteral("LAK"));
    e.amountNative = BahtAmount::fromDouble(r.real("amountNative"));
    return e;
}

base::Json Expense::toJson() const
{
    base::Json out = base::Json::object();
    out["id"] = base::toStd(id);
    out["title"] = base::toStd(title);
    out["amount"] = base::jReal(amount.toDouble());
    out["date"] = base::toStd(date.toIso());
    out["dateMs"] = date.toMs();
    // No branch is stored as an explicit null, not as a missing key.
    out["branchId"] = branchId ? base::Json(base::toStd(*branchId)) : base::Json();
    out["category"] = base::toStd(category);
    out["note"] = base::toStd(note);
    out["paymentMethod"] = base::toStd(paymentMethod);
    out["recordedBy"] = base::toStd(recordedBy);
    out["receipt"] = base::toStd(receipt);
    // A kip expense writes neither key; fromJson's "LAK" default restores the currency.
    if (ccy != u"LAK") {
        out["ccy"] = base::toStd(ccy);
        out["amountNative"] = base::jReal(amountNative.toDouble());
    }
    return out;
}

} // namespace core
