#pragma once

// The value model of the whole program: nlohmann::ordered_json keeps keys in the order they
// were written and keeps integers apart from reals (a whole real is written "15000.0").
// Readers here follow one rule: a missing key (or null) gives the default, a value of the
// wrong kind is refused with a DecodeError naming the key.

#include "base/error.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace base {

using Json = nlohmann::ordered_json;

Json parseJson(const QByteArray &bytes);          // throws DecodeError
std::optional<Json> tryParseJson(const QByteArray &bytes);
QByteArray dumpJson(const Json &value);           // compact UTF-8

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString toQ(const std::string &s) { return QString::fromStdString(s); }
inline Json jsonText(const QString &s) { return Json(s.toStdString()); }

// Looks up `key`, then its snake_case `twin` when given. Null counts as missing.
const Json *jFind(const Json &map, std::string_view key, std::string_view twin = {});

QString jString(const Json &map, std::string_view key, const QString &def = {},
                std::string_view twin = {});
qint64 jInt(const Json &map, std::string_view key, qint64 def = 0, std::string_view twin = {});
double jDouble(const Json &map, std::string_view key, double def = 0.0, std::string_view twin = {});
bool jBool(const Json &map, std::string_view key, bool def = false, std::string_view twin = {});
QStringList jStringList(const Json &map, std::string_view key, std::string_view twin = {});
// An object (map) value; missing gives an empty object.
Json jObject(const Json &map, std::string_view key, std::string_view twin = {});
// An array value; missing gives an empty array.
Json jArray(const Json &map, std::string_view key, std::string_view twin = {});

// Lenient number: accepts integers, reals and numeric text such as "12000" or " 12.5 ".
// Text that is not a number is refused like any other wrong kind.
double jNumber(const Json &map, std::string_view key, double def = 0.0, std::string_view twin = {});

// Writes `v` as a real even when whole, so it round-trips as a real.
inline Json jReal(double v) { return Json(static_cast<double>(v)); }
// A quantity: whole amounts as integers (as stored records always held them), fractions such
// as a recipe's 9.75 as reals.
Json jQuantity(double v);

} // namespace base
