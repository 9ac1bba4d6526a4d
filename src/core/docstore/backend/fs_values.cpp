/*
 * Gives JSON values one order and one equality, walks dotted field paths and turns write data with
 * sentinels into data that can be stored. Comparison starts at fsKindOf: only values of the same
 * kind are compared by content. For a write, resolveFieldValues comes first, then splitIncrements
 * sets the increments apart for the caller to apply with addToNumber; an update also unfolds its
 * dotted keys with expandDottedInto. No state is kept: the stored document and the clock come in
 * as arguments.
 */
#include "core/docstore/backend/fs_values.h"

#include "core/docstore/field_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

int sign(long double v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareNumbers(const base::Json &a, const base::Json &b)
{
    // is_number_integer is true for signed and unsigned storage alike, so the flags below tell the
    // two apart. Comparing integers as integers avoids any rounding.
    if (a.is_number_integer() && b.is_number_integer()) {
        const bool ua = a.is_number_unsigned(), ub = b.is_number_unsigned();
        if (ua && ub) {
            const auto x = a.get<quint64>(), y = b.get<quint64>();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (ua || ub) {
            // An unsigned value is never below a negative one.
            const qint64 s = ua ? b.get<qint64>() : a.get<qint64>();
            const quint64 u = ua ? a.get<quint64>() : b.get<quint64>();
            // uFirst is the result with the unsigned value on the left, and s is cast only once it
            // is known not to be negative. For a = -1 and b = unsigned 5, uFirst is 1 and the
            // function returns -1.
            const int uFirst = (s < 0 || u > quint64(s)) ? 1 : (u == quint64(s) ? 0 : -1);
            return ua ? uFirst : -uFirst;
        }
        const auto x = a.get<qint64>(), y = b.get<qint64>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // long double holds every 64-bit integer exactly on the targets we build for.
    const long double x = a.get<long double>(), y = b.get<long double>();
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny)
        return nx == ny ? 0 : (nx ? 1 : -1); // NaN after every number, equal to itself
    // Two infinities of the same sign subtract to NaN, for which sign gives 0, so they count as
    // equal.
    return sign(x - y);
}

qint64 timeMs(const base::Json &v)
{
    // compareFsValues calls this only for values of kind Time, which fromJson has already
    // accepted, so the fallback does not decide an order there.
    return Timestamp::fromJson(v).value_or(Timestamp()).millisecondsSinceEpoch();
}

bool isWholeReal(double d)
{
    // The bound lies just under the qint64 limit of about 9.22e18, so the cast in canonicalText
    // cannot overflow.
    return std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9.2e18;
}

// Text form of a value of kind "other": keys sorted and numbers by value, so that values
// equal under fsDeepEq give the same text.
void canonicalText(const base::Json &v, std::string &out)
{
    if (v.is_object()) {
        std::vector<std::pair<const std::string *, const base::Json *>> entries;
        for (auto it = v.begin(); it != v.end(); ++it)
            entries.emplace_back(&it.key(), &it.value());
        std::sort(entries.begin(), entries.end(),
                [](const auto &x, const auto &y) { return *x.first < *y.first; });
        out += '{';
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i)
                out += ',';
            // dump quotes and escapes the key, so a comma or colon inside it cannot be taken for
            // the punctuation added here.
            out += base::Json(*entries[i].first).dump();
            out += ':';
            canonicalText(*entries[i].second, out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i)
                out += ',';
            canonicalText(v[i], out);
        }
        out += ']';
    } else if (v.is_number_float() && isWholeReal(v.get<double>())) {
        // 2.0 is written as "2", the same text the integer 2 gets from dump below.
        out += std::to_string(qint64(v.get<double>()));
    } else {
        out += v.dump();
    }
}

std::vector<std::string> splitDots(const std::string &path)
{
    // The result has at least one part, even for an empty path, so front and back are valid on it.
    // "a.b" gives "a" and "b"; "a." gives "a" and an empty part.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = path.find('.', start);
        parts.push_back(
                path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

} // namespace

FsKind fsKindOf(const base::Json &value)
{
    switch (value.type()) {
    case base::Json::value_t::null:
        return FsKind::None;
    case base::Json::value_t::boolean:
        return FsKind::Bool;
    case base::Json::value_t::number_integer:
    case base::Json::value_t::number_unsigned:
    case base::Json::value_t::number_float:
        return FsKind::Number;
    case base::Json::value_t::string:
        return FsKind::Text;
    case base::Json::value_t::object:
        // A map that fromJson does not accept as a time is ordered with the lists and other maps.
        return Timestamp::fromJson(value) ? FsKind::Time : FsKind::Other;
    default:
        return FsKind::Other;
    }
}

const base::Json *findPath(const base::Json &map, const std::string &path)
{
    // Walks without copying: the pointer returned lies inside map and holds only while map is
    // alive and unchanged. For "a.b" the first round finds a, and the second needs a to be a map
    // before it looks up b; a list or number on the way gives nullptr.
    const base::Json *cur = &map;
    size_t start = 0;
    for (;;) {
        if (!cur->is_object())
            return nullptr;
        const size_t dot = path.find('.', start);
        const std::string part =
                path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const auto it = cur->find(part);
        if (it == cur->end())
            return nullptr;
        cur = &*it;
        if (dot == std::string::npos)
            return cur;
        start = dot + 1;
    }
}

base::Json readPath(const base::Json &map, const std::string &path)
{
    // A missing key and a stored null look the same to the caller; findPath tells them apart.
    const base::Json *v = findPath(map, path);
    return v ? *v : base::Json();
}

int compareUtf16(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    // One text is the start of the other, or they are equal: the shorter sorts first.
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    // char may be signed, which would make bytes from 0x80 up negative and sort them before ASCII.
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // UTF-8 bytes sort by code point. UTF-16 differs in one place only: characters beyond
    // U+FFFF (lead byte F0..F4, surrogates D800..DBFF) sort before U+E000..U+FFFF (EE, EF).
    const bool xHigh = x >= 0xF0, yHigh = y >= 0xF0;
    // Continuation bytes stay below 0xC0, so these tests match lead bytes only. U+1F600 starts
    // with F0 and U+FF01 with EF: by bytes the first would sort last, but its surrogate D83D is
    // below FF01, so it sorts first.
    const bool xTop = x == 0xEE || x == 0xEF, yTop = y == 0xEE || y == 0xEF;
    if (xHigh && yTop)
        return -1;
    if (xTop && yHigh)
        return 1;
    return x < y ? -1 : 1;
}

int compareFsValues(const base::Json &a, const base::Json &b)
{
    const FsKind ka = fsKindOf(a), kb = fsKindOf(b);
    // The enum's numbers are the sort order, so renumbering FsKind reorders query results. The
    // number 5 sorts before the text "10" because Number is 2 and Text is 4.
    if (ka != kb)
        return int(ka) < int(kb) ? -1 : 1;
    switch (ka) {
    case FsKind::None:
        return 0;
    case FsKind::Bool:
        return int(a.get<bool>()) - int(b.get<bool>());
    case FsKind::Number:
        return compareNumbers(a, b);
    case FsKind::Time: {
        const qint64 x = timeMs(a), y = timeMs(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FsKind::Text:
        return compareUtf16(a.get_ref<const std::string &>(), b.get_ref<const std::string &>());
    // Lists and maps are ordered by their canonical text: {"b":1,"a":2.0} is compared as
    // {"a":2,"b":1}, whatever its key order.
    case FsKind::Other: {
        std::string x, y;
        canonicalText(a, x);
        canonicalText(b, y);
        return compareUtf16(x, y);
    }
    }
    return 0;
}

base::Json encodeFsValue(const base::Json &value)
{
    // JSON maps already have text keys and JSON holds no date-time objects: times arrive in
    // their stored form or through the typed overloads below.
    return value;
}

base::Json encodeFsValue(const Timestamp &value)
{
    return value.toJson();
}

base::Json encodeFsValue(const QDateTime &value)
{
    return Timestamp::fromDate(value).toJson();
}

base::Json encodeFsValue(MicroTime value)
{
    return Timestamp::fromDate(value).toJson();
}

base::Json encodeFsMap(const base::Json &map)
{
    return encodeFsValue(map);
}

base::Json encodeFsMap(base::Json &&map)
{
    // As encodeFsValue: a JSON map is its own stored form.
    return std::move(map);
}

base::Json decodeFsValue(const base::Json &value)
{
    if (value.is_object()) {
        // Tested before the map walk below, which would copy the entry as it stands and leave a
        // real millisecond value real.
        if (const auto ts = Timestamp::fromJson(value))
            return ts->toJson();
        base::Json out = base::Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = decodeFsValue(it.value());
        return out;
    }
    if (value.is_array()) {
        base::Json out = base::Json::array();
        for (const auto &e : value)
            out.push_back(decodeFsValue(e));
        return out;
    }
    return value;
}

base::Json decodeFsMap(const base::Json &map)
{
    return decodeFsValue(map);
}

base::Json resolveFieldValues(
        const base::Json &stored, const base::Json &data, const base::Clock &clock)
{
    if (!data.is_object())
        return data;
    base::Json out = base::Json::object();
    for (auto it = data.begin(); it != data.end(); ++it) {
        switch (FieldValue::kindOf(it.value())) {
        case FieldValue::Kind::ServerTimestamp:
            out[it.key()] = Timestamp::now(clock).toJson();
            break;
        case FieldValue::Kind::ArrayUnion: {
            // Looked up by path, so a union under "a.tags" starts from the nested stored list
            // although the key itself is still dotted in the result. A field that is missing or is
            // no list starts from an empty list.
            const base::Json *current = findPath(stored, it.key());
            base::Json list = current && current->is_array() ? *current : base::Json::array();
            for (const auto &e : FieldValue::unionElements(it.value())) {
                // Checks the growing list, so an element repeated in the sentinel goes in once:
                // stored [1,2] with 2.0, 3 and 3 gives [1,2,3].
                const bool held = std::any_of(list.begin(), list.end(),
                        [&e](const base::Json &x) { return fsDeepEq(x, e); });
                if (!held)
                    list.push_back(e);
            }
            out[it.key()] = std::move(list);
            break;
        }
        // Increments pass through here with their sentinel intact, for splitIncrements to pick
        // out.
        default:
            out[it.key()] = it.value();
        }
    }
    return out;
}

base::Json expandDottedInto(const base::Json &stored, const base::Json &data)
{
    base::Json out = base::Json::object();
    if (!data.is_object())
        return out;
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string &key = it.key();
        if (key.find('.') == std::string::npos) {
            // A plain key sets the whole value, replacing what dotted keys visited before it have
            // built under the same name.
            out[key] = it.value();
            continue;
        }
        const std::vector<std::string> parts = splitDots(key);
        const std::string &first = parts.front();
        base::Json root;
        // What is already in out wins over the stored map, so several keys under one root add up.
        // Stored {"a":{"x":1,"y":2}} with "a.x": 5 and "a.z": 7 gives {"a":{"x":5,"y":2,"z":7}};
        // starting from stored each time would lose the 5.
        if (out.contains(first) && out[first].is_object())
            root = out[first];
        else if (stored.is_object() && stored.contains(first) && stored[first].is_object())
            root = stored[first];
        else
            root = base::Json::object();
        base::Json *cur = &root;
        for (size_t i = 1; i + 1 < parts.size(); ++i) {
            // Indexing inserts null for a missing key. Null or any other value that is no map
            // becomes an empty map, so the walk can go deeper: "a.b.c" over a stored {"a":{"b":3}}
            // drops the 3.
            base::Json &child = (*cur)[parts[i]];
            if (!child.is_object())
                child = base::Json::object();
            cur = &child;
        }
        (*cur)[parts.back()] = it.value();
        out[first] = std::move(root);
    }
    return out;
}

bool fsDeepEq(const base::Json &a, const base::Json &b)
{
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b is enough: b has no room for an extra one.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !fsDeepEq(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!fsDeepEq(a[i], b[i]))
                return false;
        return true;
    }
    return a == b; // numbers compare by value (1 == 1.0)
}

FsSplitWrite splitIncrements(const base::Json &resolved)
{
    FsSplitWrite split;
    split.plain = base::Json::object();
    if (!resolved.is_object())
        return split;
    // Keys are kept as written, so a dotted one is still a path for the caller to follow. {"n":
    // increment by 2, "t": "x"} gives increments ("n", 2) and plain {"t":"x"}.
    for (auto it = resolved.begin(); it != resolved.end(); ++it) {
        if (FieldValue::kindOf(it.value()) == FieldValue::Kind::Increment)
            split.increments.emplace_back(it.key(), FieldValue::incrementAmount(it.value()));
        else
            split.plain[it.key()] = it.value();
    }
    return split;
}

std::optional<base::Json> addToNumber(const base::Json &current, const base::Json &amount)
{
    const base::Json zero(0);
    const base::Json &c = current.is_null() ? zero : current;
    if (!c.is_number() || !amount.is_number())
        return std::nullopt;
    // Parsed JSON keeps non-negative integers as unsigned; they are integers all the same.
    const auto asInt = [](const base::Json &v) -> std::optional<qint64> {
        // Must come before the signed test, which is true for unsigned values as well. A value
        // above the qint64 maximum gives none, and the sum is then made as a real.
        if (v.is_number_unsigned())
            return v.get<quint64>() <= quint64(std::numeric_limits<qint64>::max())
                    ? std::optional<qint64>(qint64(v.get<quint64>()))
                    : std::nullopt;
        if (v.is_number_integer())
            return v.get<qint64>();
        return std::nullopt;
    };
    const auto x = asInt(c), y = asInt(amount);
    if (x && y) {
        const qint64 max = std::numeric_limits<qint64>::max(),
                     min = std::numeric_limits<qint64>::min();
        // Compares against the limit less the amount, since adding first could itself overflow,
        // which is undefined for signed integers.
        const bool overflows = (*y > 0 && *x > max - *y) || (*y < 0 && *x < min - *y);
        if (!overflows)
            return base::Json(*x + *y);
    }
    // Also taken when an integer sum does not fit: the qint64 maximum plus 1 gives a real of about
    // 9.22e18 instead of wrapping, at the cost of exact digits.
    return base::Json(c.get<double>() + amount.get<double>());
}

} // namespace core
