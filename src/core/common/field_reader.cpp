/*
 * Reads typed fields out of one JSON map by handing each lookup to the base JSON helpers along
 * with the key's snake_case twin. withTwin works out that twin for the map lookups, and find is
 * the shared presence test that several readers run first when an absent field must not look like
 * a default. The readers only read the map and keep nothing between calls, so their order does not
 * matter.
 */
#include "core/common/field_reader.h"

#include "base/json_reader.h"

namespace core {

namespace {

// Calls `read(map, key, twin)` with the key's snake_case twin, none when the key has no capital.
template<typename Read>
auto withTwin(std::string_view key, Read read)
{
    // The view handed to read points into this local string, so read may use it only during the
    // call and must not return it. For "priceM" the twin is "price_m"; for "name" it equals the
    // key, and an empty view goes in instead.
    const std::string twin = base::jSnakeTwin(key);
    return read(twin == key ? std::string_view() : std::string_view(twin));
}

} // namespace

QString FieldReader::textOf(const base::Json &v)
{
    return base::jTextOf(v);
}

std::optional<double> FieldReader::numberOf(const base::Json &v)
{
    return base::jNumberOf(v);
}

std::string FieldReader::snakeTwin(std::string_view key)
{
    return base::jSnakeTwin(key);
}

void FieldReader::fail(std::string_view key, const char *expected, const base::Json *got)
{
    base::jRefuse(key, expected, got);
}

const base::Json *FieldReader::find(std::string_view key) const
{
    return withTwin(key, [&](std::string_view twin) { return base::jFind(_map, key, twin); });
}

QString FieldReader::text(std::string_view key, const QString &def) const
{
    return withTwin(key, [&](std::string_view twin) { return base::jString(_map, key, def, twin); });
}

QString FieldReader::requiredText(std::string_view key) const
{
    // fail does not return, so past the check v is a non-null string and get_ref cannot throw.
    const base::Json *v = find(key);
    if (!v || !v->is_string())
        fail(key, "text", v);
    return QString::fromStdString(v->get_ref<const std::string &>());
}

std::optional<QString> FieldReader::optText(std::string_view key) const
{
    // Presence is settled first, because text would turn an absent field into its default and hide
    // the difference from a stored empty text.
    if (!find(key))
        return std::nullopt;
    return text(key);
}

QString FieldReader::anyText(std::string_view key, const QString &def) const
{
    return withTwin(key, [&](std::string_view twin) { return base::jAnyText(_map, key, def, twin); });
}

qint64 FieldReader::integer(std::string_view key, qint64 def) const
{
    return withTwin(key, [&](std::string_view twin) { return base::jExactInt(_map, key, twin); })
            .value_or(def);
}

qint64 FieldReader::truncated(std::string_view key, qint64 def) const
{
    return optTruncated(key).value_or(def);
}

std::optional<qint64> FieldReader::optTruncated(std::string_view key) const
{
    return withTwin(key, [&](std::string_view twin) { return base::jTruncated(_map, key, twin); });
}

double FieldReader::real(std::string_view key, double def) const
{
    return optReal(key).value_or(def);
}

double FieldReader::requiredReal(std::string_view key) const
{
    const auto v = optReal(key);
    if (!v)
        fail(key, "number", nullptr);
    return *v;
}

std::optional<double> FieldReader::optReal(std::string_view key) const
{
    // The read below passes 0.0 as its default, so without this check a missing key would look
    // like a stored zero.
    if (!find(key))
        return std::nullopt;
    return withTwin(key, [&](std::string_view twin) { return base::jDouble(_map, key, 0.0, twin); });
}

std::optional<double> FieldReader::numeric(std::string_view key) const
{
    const base::Json *v = find(key);
    if (!v)
        return std::nullopt;
    return numberOf(*v);
}

bool FieldReader::flag(std::string_view key, bool def) const
{
    return withTwin(key, [&](std::string_view twin) { return base::jBool(_map, key, def, twin); });
}

bool FieldReader::isExactlyTrue(std::string_view key) const
{
    return withTwin(key, [&](std::string_view twin) { return base::jIsTrue(_map, key, twin); });
}

} // namespace core
