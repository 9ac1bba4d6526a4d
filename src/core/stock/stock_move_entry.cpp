#include "core/stock/stock_move_entry.h"

#include <cmath>

namespace core {

namespace {

// The text form of a document value: a text itself, a number or flag as written, "" for a
// missing or null value and for lists and maps.
QString moveEntryText(const base::Json &map, std::string_view key)
{
    const base::Json *v = base::jFind(map, key);
    if (!v || v->is_null() || v->is_object() || v->is_array())
        return {};
    if (v->is_string())
        return base::toQ(v->get_ref<const std::string &>());
    return base::toQ(v->dump());
}

// A number truncated toward zero; none when missing or not a number.
std::optional<qint64> moveEntryWhole(const base::Json &map, std::string_view key)
{
    const base::Json *v = base::jFind(map, key);
    if (!v || !v->is_number())
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    const double d = v->get<double>();
    if (!std::isfinite(d) || std::abs(d) > 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(d));
}

std::optional<DateTime> moveEntryDate(const base::Json &map, LocalWallTimes *times)
{
    const base::Json *v = base::jFind(map, "date");
    if (!v)
        return std::nullopt;
    if (std::optional<DateTime> ts = DateTime::fromTimestampValue(*v))
        return ts;
    const QString text = moveEntryText(map, "date");
    return times ? DateTime::parseIso(text, *times) : DateTime::parseIso(text);
}

// StockMoveEntry::fromMap, through `times` when one is given.
std::optional<StockMoveEntry> moveEntryOf(const base::Json &map, LocalWallTimes *times)
{
    if (!map.is_object())
        return std::nullopt;
    const std::optional<DateTime> date = moveEntryDate(map, times);
    QString productId = moveEntryText(map, "productId");
    if (!date || productId.isEmpty())
        return std::nullopt;
    StockMoveEntry e;
    e.productId = std::move(productId);
    e.productName = moveEntryText(map, "productName");
    e.reason = moveEntryText(map, "reason");
    e.userId = moveEntryText(map, "userId");
    e.supplier = moveEntryText(map, "supplier");
    e.date = *date;
    e.quantityChange = moveEntryWhole(map, "quantityChange").value_or(0);
    e.previousStock = moveEntryWhole(map, "previousStock");
    e.newStock = moveEntryWhole(map, "newStock");
    return e;
}

} // namespace

std::optional<StockMoveEntry> StockMoveEntry::fromMap(const base::Json &map)
{
    return moveEntryOf(map, nullptr);
}

std::optional<StockMoveEntry> StockMoveEntry::fromMap(const base::Json &map, LocalWallTimes &times)
{
    return moveEntryOf(map, &times);
}

} // namespace core
