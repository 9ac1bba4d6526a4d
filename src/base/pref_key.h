#pragma once

// One device preference, declared once: its key, its type, and how a stored value reads as
// that type (the parser gives the key's default for a missing or malformed value) and is
// written back. Code reads and writes the key through its declaration, never by the bare
// name, so the default and the parsing live in one place. Value type; the thread of its Prefs.

#include "base/json.h"
#include "base/prefs.h"

#include <QLatin1String>
#include <QString>

#include <optional>

namespace base {

template <class T>
struct PrefKey
{
    QLatin1String name;
    T (*parse)(const std::optional<Json> &stored);
    Json (*format)(const T &value);

    T read(const Prefs &prefs) const { return parse(prefs.value(QString(name))); }
    void write(Prefs &prefs, const T &value) const { prefs.setValue(QString(name), format(value)); }
    // Whether the key holds any value, of whatever kind.
    bool isSet(const Prefs &prefs) const { return prefs.contains(QString(name)); }
    void clear(Prefs &prefs) const { prefs.remove(QString(name)); }
};

// A family of preferences, one per name (one per printer address, say), declared once: the
// key is the prefix followed by the name, and every member reads and writes as declared.
template <class T>
struct PrefFamily
{
    QLatin1String prefix;
    T (*parse)(const std::optional<Json> &stored);
    Json (*format)(const T &value);

    QString key(const QString &member) const { return QString(prefix) + member; }
    T read(const Prefs &prefs, const QString &member) const { return parse(prefs.value(key(member))); }
    void write(Prefs &prefs, const QString &member, const T &value) const
    {
        prefs.setValue(key(member), format(value));
    }
    bool isSet(const Prefs &prefs, const QString &member) const { return prefs.contains(key(member)); }
    void clear(Prefs &prefs, const QString &member) const { prefs.remove(key(member)); }
};

// The stored text, trimmed; none for a missing key or a value that is not text.
std::optional<QString> storedText(const std::optional<Json> &stored);
Json textJson(const QString &value);

// A stored value read as Prefs' typed getters read it: none for a missing key or a value of
// another kind. Text is kept as stored (not trimmed); a whole number reads a fractional one
// truncated.
std::optional<QString> prefText(const std::optional<Json> &stored);
std::optional<bool> prefBool(const std::optional<Json> &stored);
std::optional<qint64> prefInt(const std::optional<Json> &stored);
std::optional<double> prefDouble(const std::optional<Json> &stored);

// Parsers for the common declarations: the stored value, else the default given.
template <bool Default>
bool boolOr(const std::optional<Json> &stored)
{
    return prefBool(stored).value_or(Default);
}
template <qint64 Default>
qint64 intOr(const std::optional<Json> &stored)
{
    return prefInt(stored).value_or(Default);
}
// Text as stored, empty when missing or not text.
QString textOrEmpty(const std::optional<Json> &stored);
// Zero when missing or not a number.
double doubleOr0(const std::optional<Json> &stored);

Json boolJson(const bool &value);
Json intJson(const qint64 &value);
Json doubleJson(const double &value);
// The text; none is written as empty text (callers write a key of this kind with a value).
Json optTextJson(const std::optional<QString> &value);

} // namespace base
