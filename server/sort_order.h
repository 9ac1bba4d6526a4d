#pragma once

// The `sort` parameter of a list: field names separated by commas, each with an optional "-"
// (descending) or "+" in front, e.g. "updated,id" or "-at,-created". Unknown fields sort as
// null; a field named twice counts once. Texts (and lists and maps, by their JSON text) sort
// by their first kMaxKeyBytes bytes, so a sort holds a small, bounded key per record however
// large its fields are; records alike up to there keep their scan order. Immutable once
// parsed.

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
    // A record's sort fields, taken out once so a sort compares them without converting.
    // Order: null < bool < number < text < lists and maps (by their JSON text).
    struct Value
    {
        int rank = 0;
        double number = 0;
        std::string text;
    };
    std::vector<Value> keysOf(const base::Json &record) const;
    // Strict weak order of two records by their keysOf(); ties keep their scan order
    // (callers sort stably).
    bool less(const std::vector<Value> &a, const std::vector<Value> &b) const;
    bool less(const base::Json &a, const base::Json &b) const;

    // Limits of the parameter (longer or more is a FilterError).
    static constexpr size_t kMaxLength = 1024;
    static constexpr size_t kMaxKeys = 16;
    static constexpr size_t kMaxPathParts = 8;
    static constexpr size_t kMaxKeyBytes = 512;

private:
    static Value valueOf(const base::Json &v);
    std::vector<Key> _keys;
};

} // namespace server
