#pragma once

// Reading one stored record map. Every reader of the records follows the same rules, kept
// here once so that no record drifts:
//  1. A key is looked up as written (lowerCamelCase) and then as its snake_case twin
//     ("priceM" -> "price_m"), because maps that went through the local store's columns or
//     older devices carry the twin.
//  2. A missing key and a null value are the same: the reader's default applies.
//  3. A value of the wrong kind is refused with base::DecodeError naming the key; a record is
//     never half-built from bad data.
// Used on any thread; holds a reference to the map, which must outlive it.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace core {

class FieldReader
{
public:
    explicit FieldReader(const base::Json &map)
        : _map(map)
    { }

    // The value under `key` or its twin; null when missing or null.
    const base::Json *find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }

    // Text values: `text` refuses other kinds, `anyText` turns any value into its text.
    QString text(std::string_view key, const QString &def = {}) const;
    QString requiredText(std::string_view key) const;
    std::optional<QString> optText(std::string_view key) const;
    QString anyText(std::string_view key, const QString &def = {}) const;

    // An integer written as an integer; a real (even a whole one) is refused.
    qint64 integer(std::string_view key, qint64 def = 0) const;
    // A number of either kind, a real truncated toward zero.
    qint64 truncated(std::string_view key, qint64 def = 0) const;
    std::optional<qint64> optTruncated(std::string_view key) const;

    // A number of either kind taken as a real.
    double real(std::string_view key, double def = 0.0) const;
    double requiredReal(std::string_view key) const;
    std::optional<double> optReal(std::string_view key) const;
    // The value's text form parsed as a real ("12000" and 12000 alike); none when missing or
    // not numeric. Never throws.
    std::optional<double> numeric(std::string_view key) const;

    bool flag(std::string_view key, bool def = false) const;
    // True only for the JSON value true; anything else, of any kind, is false.
    bool isExactlyTrue(std::string_view key) const;

    // The text form of any value: a text as is, numbers and flags as JSON writes them.
    static QString textOf(const base::Json &v);
    // A number or a numeric text as a real; none otherwise.
    static std::optional<double> numberOf(const base::Json &v);
    static std::string snakeTwin(std::string_view key);

    [[noreturn]] static void fail(
            std::string_view key, const char *expected, const base::Json *got);

private:
    const base::Json &_map;
};

} // namespace core
