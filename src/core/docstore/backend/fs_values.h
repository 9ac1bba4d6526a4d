#pragma once

// The value rules every layer under the document facade shares: the kinds of values and
// their total order (queries filter and sort by it), dotted field paths, the stored form of
// times, and how write sentinels are resolved against the stored document.
//
// Values are base::Json. A time is the stored-form map {"__ts": ms}; it is one kind of value
// (time) wherever it appears, before or after decoding, so comparisons do not depend on
// whether a map came from the store or from a caller.
//
// Invariants:
//   1. compareFsValues is a total order: kinds first (none < bool < number < time < text <
//      other), then within the kind. Equal values of kind "other" have equal text forms.
//   2. readPath always splits at ".": a key that itself holds a dot cannot be read by path.
//   3. resolveFieldValues looks at top-level values only; sentinels nested in maps stay.

#include "base/json.h"
#include "core/docstore/timestamp.h"

#include <QDateTime>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace base {
class Clock;
}

namespace core {

enum class FsKind { None = 0, Bool = 1, Number = 2, Time = 3, Text = 4, Other = 5 };

FsKind fsKindOf(const base::Json &value);

// The value at a field path, or nullptr when the path does not lead to a present key (a key
// present with the value null is found). A dotted path walks nested maps.
const base::Json *findPath(const base::Json &map, const std::string &path);
// The value at a field path; null when absent.
base::Json readPath(const base::Json &map, const std::string &path);

// Negative, zero or positive (invariant 1).
int compareFsValues(const base::Json &a, const base::Json &b);
// Text order by UTF-16 code units, the order ids and texts sort by on every platform.
int compareUtf16(const std::string &a, const std::string &b);

// Stored form. Maps keep their key order; a date-time becomes {"__ts": ms} rounded down.
base::Json encodeFsValue(const base::Json &value);
base::Json encodeFsValue(const Timestamp &value);
base::Json encodeFsValue(const QDateTime &value);
base::Json encodeFsValue(MicroTime value);
base::Json encodeFsMap(const base::Json &map);
// The same of a map the caller hands over: encoded in place, without a copy.
base::Json encodeFsMap(base::Json &&map);
// A map whose only entry is a numeric "__ts" becomes the time with integer milliseconds (a
// real is truncated); every other map or list is decoded element by element.
base::Json decodeFsValue(const base::Json &value);
base::Json decodeFsMap(const base::Json &map);

// A new map in which server-time and array-union sentinels of `data` are resolved against
// `stored` (invariant 3); increments are left for the caller to apply.
base::Json resolveFieldValues(
        const base::Json &stored, const base::Json &data, const base::Clock &clock);
// A new map in which the dotted keys of an update ("a.b.c") become nested maps merged with
// the stored values, so an update changes only the leaves it names.
base::Json expandDottedInto(const base::Json &stored, const base::Json &data);

// Maps equal key by key whatever their order, lists element by element, numbers by value.
bool fsDeepEq(const base::Json &a, const base::Json &b);

// The increments taken out of resolved write data, in data order, and the rest.
struct FsSplitWrite
{
    base::Json plain;
    std::vector<std::pair<std::string, base::Json>> increments;
};
FsSplitWrite splitIncrements(const base::Json &resolved);
// `current` + `amount` (an absent or null current counts as 0): integers stay integers, a
// real on either side gives a real. None when `current` is not a number.
std::optional<base::Json> addToNumber(const base::Json &current, const base::Json &amount);

} // namespace core
