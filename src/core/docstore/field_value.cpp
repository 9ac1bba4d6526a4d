/*
 * Builds the marker maps that stand for write operations and recognises them again. kindOf()
 * accepts only the exact shapes that sentinel() makes, so a change to one needs the same change in
 * the other. The two readers go through kindOf() before they touch the argument.
 */
#include "core/docstore/field_value.h"

#include "base/log.h"

namespace core {

namespace {

const char *const kMarker = "__fv";
const char *const kIncrement = "increment";
const char *const kArrayUnion = "arrayUnion";
const char *const kServerTimestamp = "serverTimestamp";
const char *const kArg = "v";

base::Json sentinel(const char *kind, base::Json arg)
{
    base::Json j = base::Json::object();
    j[kMarker] = kind;
    // A null argument leaves its key out, so a server timestamp is a map of one entry, the size
    // kindOf() expects.
    if (!arg.is_null())
        j[kArg] = std::move(arg);
    return j;
}

} // namespace

base::Json FieldValue::increment(qint64 n)
{
    return sentinel(kIncrement, base::Json(n));
}

base::Json FieldValue::increment(double n)
{
    return sentinel(kIncrement, base::Json(n));
}

base::Json FieldValue::arrayUnion(base::Json elements)
{
    BASE_CHECK(elements.is_array(), elements = base::Json::array());
    return sentinel(kArrayUnion, std::move(elements));
}

base::Json FieldValue::serverTimestamp()
{
    return sentinel(kServerTimestamp, nullptr);
}

FieldValue::Kind FieldValue::kindOf(const base::Json &value)
{
    if (!value.is_object())
        return Kind::None;
    const auto it = value.find(kMarker);
    // The type test also protects get_ref below, which throws on a value that is not a string.
    if (it == value.end() || !it->is_string())
        return Kind::None;
    const auto &kind = it->get_ref<const std::string &>();
    const auto arg = value.find(kArg);
    const bool hasArg = arg != value.end();
    // The exact size keeps ordinary data apart: a marker map with a third key gives None and is
    // not taken as an increment.
    if (kind == kIncrement && value.size() == 2 && hasArg && arg->is_number())
        return Kind::Increment;
    if (kind == kArrayUnion && value.size() == 2 && hasArg && arg->is_array())
        return Kind::ArrayUnion;
    if (kind == kServerTimestamp && value.size() == 1)
        return Kind::ServerTimestamp;
    return Kind::None;
}

base::Json FieldValue::incrementAmount(const base::Json &sentinel)
{
    // Any other value gives 0, so at() runs only where the argument is known to exist.
    if (kindOf(sentinel) != Kind::Increment)
        return base::Json(0);
    return sentinel.at(kArg);
}

base::Json FieldValue::unionElements(const base::Json &sentinel)
{
    if (kindOf(sentinel) != Kind::ArrayUnion)
        return base::Json::array();
    return sentinel.at(kArg);
}

} // namespace core
