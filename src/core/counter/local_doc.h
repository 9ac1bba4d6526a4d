#pragma once

// A stored document as the counter reads lists of them: its id and its fields. Reading a
// field that is missing gives null. Value types.

#include "base/json.h"

#include <QString>

#include <string_view>
#include <vector>

namespace core {

struct LocalDoc
{
    QString id;
    base::Json fields = base::Json::object();

    base::Json operator[](std::string_view key) const
    {
        if (!fields.is_object())
            return nullptr;
        const auto it = fields.find(key);
        return it == fields.end() ? base::Json() : *it;
    }
    // The field's text, empty when it is missing or not a text.
    QString text(std::string_view key) const
    {
        const base::Json v = (*this)[key];
        return v.is_string() ? base::toQ(v.get<std::string>()) : QString();
    }
};

// The documents of one read of a collection.
using LocalSnap = std::vector<LocalDoc>;

} // namespace core
