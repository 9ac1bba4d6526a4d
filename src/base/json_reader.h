#pragma once

// The pieces every reader of JSON values shares, beside the readers of base/json.h and under
// the same rules (a missing key or null gives the default, a value of the wrong kind is
// refused with a DecodeError naming the key): the key's snake_case twin, the refusal, the text
// and number forms of any value, and the readers the record reader (core::FieldReader) needs.

#include "base/json.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The snake_case twin of a lowerCamelCase key ("priceM" -> "price_m").
std::string jSnakeTwin(std::string_view key);

// Refuses the value under `key` (none when `got` is null) with a DecodeError naming the key.
[[noreturn]] void jRefuse(std::string_view key, const char *expected, const Json *got);

// The text form of any value: a text as is, anything else (null too) as JSON writes it.
QString jTextOf(const Json &v);
// A number or a numeric text (" 12.5 ") as a finite real; none otherwise.
std::optional<double> jNumberOf(const Json &v);

// An integer written as an integer; a real, even a whole one, is refused. (jInt takes a whole
// real too.)
std::optional<qint64> jExactInt(const Json &map, std::string_view key, std::string_view twin = {});
// A number of either kind, a real truncated toward zero.
std::optional<qint64> jTruncated(const Json &map, std::string_view key, std::string_view twin = {});
// True only for the value true; anything else, of any kind, is false. Never throws.
bool jIsTrue(const Json &map, std::string_view key, std::string_view twin = {});
// Any value in its text form (jTextOf); missing or null gives `def`. Never throws.
QString jAnyText(const Json &map, std::string_view key, const QString &def = {},
                 std::string_view twin = {});
// The text under `key` when it is a text; anything else (a number, a list, a map that is not
// an object) gives an empty text. Never throws.
QString jTextOnly(const Json &map, std::string_view key);

} // namespace base
