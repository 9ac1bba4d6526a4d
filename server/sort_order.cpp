#include "server/sort_order.h"

#include "server/filter.h"
#include "server/value_compare.h"

namespace server {

namespace {

std::string trimmed(std::string_view s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

bool validPart(const std::string &p)
{
    if (p.empty())
        return false;
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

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
    SortOrder spec;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        std::string item = trimmed(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        from = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty())
            continue;
        Key key;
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
            key.path.push_back(std::move(part));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        spec._keys.push_back(std::move(key));
    }
    return spec;
}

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

bool SortOrder::less(const base::Json &a, const base::Json &b) const
{
    for (const Key &k : _keys) {
        const int c = sortOrder(fieldOf(a, k.path), fieldOf(b, k.path));
        if (c != 0)
            return k.descending ? c > 0 : c < 0;
    }
    return false;
}

} // namespace server
