/*
 * Builds and edits the stored JSON of a table's rounds without reading or writing storage itself.
 * tableRoundQueue picks a queue number from the stored rounds and tableRoundData puts the one it
 * is given into a new round's document. editItems works on the lines of an existing round and
 * answers with a verdict: write the new lines, delete the round or leave it alone. Numbers go
 * through one lenient reader, so a missing or mistyped field falls back instead of throwing.
 */
#include "core/tables/round_rules.h"

#include "base/json_reader.h"
#include "core/sale/order.h"
#include "core/tables/table_bills.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace core {

namespace {

double roundNumberOr(const base::Json &map, const char *key, double fallback)
{
    // find on a JSON value that is not an object gives end(), so such a value yields the fallback
    // too.
    const auto it = map.find(key);
    return it != map.end() && it->is_number() ? it->get<double>() : fallback;
}

} // namespace

qint64 tableRoundQueue(const std::vector<base::Json> &rounds, const TablePullMarks &replaces)
{
    qint64 queue = 0;
    for (const base::Json &r : rounds) {
        // A round pulled into some cart is off the table, unless the new round replaces it.
        if (isPulled(r)
                && !std::any_of(replaces.cbegin(), replaces.cend(), [&r](const TablePullMark &m) {
                       return base::jTextOnly(r, kPulledByKey) == m.id;
                   }))
            continue;
        const qint64 q = qint64(roundNumberOr(r, "queueNumber", 0));
        // A queue of 0 means none found yet, and stored numbers of 0 or below are skipped: 7, 0
        // and 4 give 4.
        if (q > 0 && (queue == 0 || q < queue))
            queue = q;
    }
    return queue;
}

base::Json tableRoundData(const QString &id, const QString &tableName,
        const QList<CartItem> &lines, const RoundAuthor &author, qint64 nowMs, qint64 queue)
{
    base::Money total;
    for (const CartItem &l : lines)
        total += l.totalPrice;
    Order round(id, author.cashierName, DateTime::fromMs(nowMs), lines,
            QStringLiteral("Pending"), total, base::Money(), total, queue);
    round.cashierId = author.cashierId;
    round.branchId = author.branchId;
    round.orderType = QStringLiteral("Dine-in");
    round.status = QStringLiteral("pending");
    round.tableName = tableName;
    base::Json data = round.toJson();
    // Set on the JSON after toJson, so this value stands whatever toJson wrote under the key.
    data["kitchenStatus"] = "waiting";
    return data;
}

ItemEdit editItems(const base::Json &items, int lineIndex, qint64 delta, const QString &currency,
        LineEdit mode)
{
    ItemEdit out;
    // Anything but a list becomes an empty one, so the range check below ends in Unchanged for
    // every index.
    base::Json lines = items.is_array() ? items : base::Json::array();
    if (lineIndex < 0 || lineIndex >= int(lines.size()) || !lines[size_t(lineIndex)].is_object())
        return out;
    base::Json &line = lines[size_t(lineIndex)];
    const qint64 quantity = qint64(roundNumberOr(line, "quantity", 1));
    // A step that brings the quantity to 0 or below removes the line just as Remove does: quantity
    // 2 with delta -2 gives 0.
    const qint64 next = mode == LineEdit::Remove ? 0 : quantity + delta;
    if (next > 0) {
        // One product and one quotient, rounded once: 3 at 10,000 made 2 is 6,667.
        line["quantity"] = next;
        const double scaled = roundNumberOr(line, "totalPrice", 0) * double(next)
                / double(quantity == 0 ? 1 : quantity);
        line["totalPrice"] = base::jReal(base::Money::fromDouble(scaled, currency).toDouble());
    } else {
        lines.erase(lines.begin() + lineIndex);
    }
    // An order without lines is not kept: taking out its last line asks for Delete, and items and
    // total stay at their defaults.
    if (lines.empty()) {
        out.result = ItemEdit::Result::Delete;
        return out;
    }
    out.result = ItemEdit::Result::Update;
    out.total = base::Money::ofUnits(0, currency);
    // Sums the stored totals after the edit, the changed line's already rounded. An entry that is
    // not an object stays in the list but adds nothing.
    for (const base::Json &l : lines)
        if (l.is_object())
            out.total += base::Money::fromDouble(roundNumberOr(l, "totalPrice", 0), currency);
    out.items = std::move(lines);
    return out;
}

} // namespace core
