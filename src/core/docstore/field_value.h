#pragma once

// Write sentinels: values a caller puts into the data of a write in place of a plain value,
// which the backend resolves against the stored document (add to a number, union into a
// list, the writing device's time). Values are plain JSON throughout the facade, so a
// sentinel is a marker map {"__fv": kind, ...}; the key is one no document of the system uses.
// Only the top-level values of write data (or the values of dotted update keys) are resolved.

#include "base/json.h"

namespace core {

class FieldValue
{
public:
    enum class Kind { None, Increment, ArrayUnion, ServerTimestamp };

    // Adds `n` (an integer or a real) to the stored number.
    static base::Json increment(qint64 n);
    static base::Json increment(int n) { return increment(qint64(n)); }
    static base::Json increment(double n);
    // Appends each element to the stored list unless an equal element is there already.
    static base::Json arrayUnion(base::Json elements);
    // The current time of the writing device, stored as a Timestamp.
    static base::Json serverTimestamp();

    static Kind kindOf(const base::Json &value);
    static bool isSentinel(const base::Json &value) { return kindOf(value) != Kind::None; }
    // The amount of an increment sentinel.
    static base::Json incrementAmount(const base::Json &sentinel);
    // The elements of an array-union sentinel (always a list).
    static base::Json unionElements(const base::Json &sentinel);
};

} // namespace core
