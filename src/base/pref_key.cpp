/*
 * Converts between optional stored JSON and plain values, giving the preference declarations their
 * parse and format functions. The pref parsers check the JSON kind before extracting and report a
 * mismatch as none, and the "Or" wrappers turn that none into a default.
 */
#include "base/pref_key.h"

namespace base {

std::optional<QString> storedText(const std::optional<Json> &stored)
{
    if (!stored || !stored->is_string())
        return std::nullopt;
    return QString::fromStdString(stored->get<std::string>()).trimmed();
}

Json textJson(const QString &value)
{
    return Json(value.toStdString());
}

std::optional<QString> prefText(const std::optional<Json> &stored)
{
    // Unlike storedText, this keeps surrounding spaces: " a " stays " a " here and becomes "a"
    // there.
    if (!stored || !stored->is_string())
        return std::nullopt;
    return QString::fromStdString(stored->get<std::string>());
}

std::optional<bool> prefBool(const std::optional<Json> &stored)
{
    if (!stored || !stored->is_boolean())
        return std::nullopt;
    return stored->get<bool>();
}

std::optional<qint64> prefInt(const std::optional<Json> &stored)
{
    if (!stored)
        return std::nullopt;
    if (stored->is_number_integer() || stored->is_number_unsigned())
        return stored->get<qint64>();
    // The cast drops the fraction toward zero: 2.9 reads as 2 and -2.9 as -2.
    if (stored->is_number_float())
        return qint64(stored->get<double>());
    return std::nullopt;
}

std::optional<double> prefDouble(const std::optional<Json> &stored)
{
    if (!stored || !stored->is_number())
        return std::nullopt;
    return stored->get<double>();
}

QString textOrEmpty(const std::optional<Json> &stored)
{
    return prefText(stored).value_or(QString());
}

double doubleOr0(const std::optional<Json> &stored)
{
    return prefDouble(stored).value_or(0.0);
}

// Takes a const reference so that its address fits PrefKey<bool>::format; the integer and double
// writers do the same.
Json boolJson(const bool &value)
{
    return Json(value);
}

Json intJson(const qint64 &value)
{
    return Json(value);
}

Json doubleJson(const double &value)
{
    return Json(value);
}

Json optTextJson(const std::optional<QString> &value)
{
    return textJson(value.value_or(QString()));
}

} // namespace base
