#pragma once

// The `sort` parameter of a list: field names separated by commas, each with an optional "-"
// (descending) or "+" in front, e.g. "updated,id" or "-at,-created". Unknown fields sort as
// null. Immutable once parsed.

#include "base/json.h"

#include <string>
#include <string_view>
#include <vector>

namespace server {

class SortOrder
{
public:
    struct Key
    {
        std::vector<std::string> path;
        bool descending = false;
    };

    // Throws FilterError (see filter.h) for a malformed field name.
    static SortOrder parse(std::string_view text);

    bool empty() const { return _keys.empty(); }
    const std::vector<Key> &keys() const { return _keys; }
    // True when the order is that of the store's index, (updated, id) ascending, or a
    // prefix of it, so a scan can stop as soon as a page is full.
    bool followsUpdatedIndex() const;
    // Strict weak order of two records; ties keep their scan order (callers sort stably).
    bool less(const base::Json &a, const base::Json &b) const;

private:
    std::vector<Key> _keys;
};

} // namespace server
