/*
 * Turns a comma-separated sort text into a list of keys and orders JSON records by them. parse()
 * splits and checks the text and throws on a malformed part; keysOf() then follows each key's path
 * into a record and reduces what it finds to a rank with a number or a text. less() compares two
 * such lists place by place, so both have to come from keysOf() of the same SortOrder.
 */
#include "server/sort_order.h"

#include "server/filter.h"
#include "server/value_compare.h"

#include <algorithm>

namespace server {

namespace {

// Strips spaces and tabs only; a line break stays in the item and fails validPart later.
std::string trimmed(std::string_view s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// An empty part is refused, which is what turns away "a..b", "a." and a lone "-". The ranges are
// spelled out so that the locale has no say.
bool validPart(const std::string &p)
{
    if (p.empty())
        return false;
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The result points into `record` or at the shared null, so it is valid only while the record
// lives. A step into something that is not a map gives null: path a.b on {"a": 5} stops at 5.
const base::Json &fieldOf(const base::Json &record, const std::vector<std::string> &path)
{
    static const base::Json null;
    const base::Json *v = &record;
    for (const std::string &part : path) {
        if (!v->is_object())
            return null;
        auto it = v->find(part);
        if (it == v->end())
            return null;
        v = &*it;
    }
    return *v;
}

} // namespace

SortOrder SortOrder::parse(std::string_view text)
{
    if (text.size() > kMaxLength)
        throw FilterError("invalid sort: longer than 1024 bytes");
    if (!isUtf8(text))
        throw FilterError("invalid sort: not UTF-8 text");
    SortOrder spec;
    size_t from = 0;
    // `<=` with from set to size + 1 ends the walk after the last item: for "a,b" from goes 0, 2,
    // 4. An empty text makes one pass, finds an empty item and yields no keys.
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        std::string item = trimmed(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        from = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty())
            continue;
        Key key;
        // Only one sign is taken off, so "--at" becomes "-at" and is refused by validPart.
        if (item.front() == '-' || item.front() == '+') {
            key.descending = item.front() == '-';
            item.erase(0, 1);
        }
        size_t start = 0;
        while (true) {
            const size_t dot = item.find('.', start);
            std::string part = item.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            if (!validPart(part))
                throw FilterError("invalid sort field '" + item + "'");
            if (key.path.size() >= kMaxPathParts)
                throw FilterError("invalid sort field '" + item + "': too many parts");
            key.path.push_back(std::move(part));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        if (spec._keys.size() >= kMaxKeys)
            throw FilterError("invalid sort: more than 16 fields");
        // A field named again can never decide an order the first one left tied.
        const bool repeated = std::any_of(spec._keys.begin(), spec._keys.end(),
                                          [&](const Key &k) { return k.path == key.path; });
        if (!repeated)
            spec._keys.push_back(std::move(key));
    }
    return spec;
}

// An empty sort counts as a prefix and gives true, while "id" alone gives false. The size check
// also keeps i inside `order`.
bool SortOrder::followsUpdatedIndex() const
{
    static const char *const order[] = {"updated", "id"};
    if (_keys.size() > 2)
        return false;
    for (size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i].descending || _keys[i].path.size() != 1 || _keys[i].path.front() != order[i])
            return false;
    return true;
}

SortOrder::Value SortOrder::valueOf(const base::Json &v)
{
    Value out;
    if (v.is_null()) {
        out.rank = 0;
    } else if (v.is_boolean()) {
        out.rank = 1;
        out.number = v.get<bool>() ? 1 : 0;
    } else if (v.is_number()) {
        out.rank = 2;
        out.number = v.get<double>();
    } else if (v.is_string()) {
        out.rank = 3;
        const std::string &text = v.get_ref<const std::string &>();
        // The cut is by bytes and may split a character; the texts are only compared, byte by
        // byte.
        out.text.assign(text, 0, std::min(text.size(), kMaxKeyBytes));
    } else {
        out.rank = 4; // lists and maps by their JSON text, written once per record
        // Bytes that are not UTF-8 are replaced, where the default handler would throw in the
        // middle of a sort.
        out.text = v.dump(-1, ' ', false, base::Json::error_handler_t::replace);
        if (out.text.size() > kMaxKeyBytes) {
            out.text.resize(kMaxKeyBytes);
            out.text.shrink_to_fit();
        }
    }
    return out;
}

std::vector<SortOrder::Value> SortOrder::keysOf(const base::Json &record) const
{
    std::vector<Value> out;
    out.reserve(_keys.size());
    for (const Key &k : _keys)
        out.push_back(valueOf(fieldOf(record, k.path)));
    return out;
}

// Two nulls leave c at 0 and pass to the next key. Descending flips the ranks as well, so nulls
// then come last.
bool SortOrder::less(const std::vector<Value> &a, const std::vector<Value> &b) const
{
    for (size_t i = 0; i < _keys.size(); ++i) {
        const Value &x = a[i], &y = b[i];
        int c = 0;
        if (x.rank != y.rank)
            c = x.rank < y.rank ? -1 : 1;
        else if (x.rank == 1 || x.rank == 2)
            c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
        else if (x.rank >= 3)
            c = x.text.compare(y.text);
        if (c != 0)
            return _keys[i].descending ? c > 0 : c < 0;
    }
    return false;
}

bool SortOrder::less(const base::Json &a, const base::Json &b) const
{
    return less(keysOf(a), keysOf(b));
}

} // namespace server
