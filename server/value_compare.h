#pragma once

// How filters and sorts compare field values. Records are schema-less JSON, so a field may be
// missing, and a client may compare a number field with a numeric text. The rules:
//  1. A missing field is null; null equals null and the empty value of each kind ("", 0,
//     false), as a field that was never written reads as empty.
//  2. Numbers compare numerically, also against a text that is wholly a number.
//  3. Texts compare byte by byte (UTF-8), which is also the order of the record time texts.
//  4. Values of kinds that have no order between them are neither less, equal nor greater:
//     every ordering comparison with them is false.

#include "base/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace server {

bool looseEquals(const base::Json &a, const base::Json &b);
// -1, 0 or 1; nullopt when the two have no order (rule 4).
std::optional<int> looseOrder(const base::Json &a, const base::Json &b);
// A total order for sorting: null < bool < number < text < lists and maps (by their JSON text).
int sortOrder(const base::Json &a, const base::Json &b);
// SQL LIKE: `%` any run, `_` one character, ASCII letters without case. Without a `%` in the
// pattern it matches anywhere in the text (contains). Time grows with the text's length
// times the pattern's length / 64 (no backtracking), however the two are made.
bool likeMatch(std::string_view text, std::string_view pattern);
// The same, counting in `steps` the matcher's steps over the text: per character of the text
// read, one per 64 characters of the segment it is fed to, and the look-up of its mask (one
// step for ASCII, a binary search over the segment's other characters).
bool likeMatch(std::string_view text, std::string_view pattern, size_t &steps);
// True when `s` is well-formed UTF-8.
bool isUtf8(std::string_view s);
// A value as text: texts as they are, numbers and booleans written out, null empty.
std::string valueText(const base::Json &v);

} // namespace server
