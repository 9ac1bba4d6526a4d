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
};

// The stored text, trimmed; none for a missing key or a value that is not text.
std::optional<QString> storedText(const std::optional<Json> &stored);
Json textJson(const QString &value);

} // namespace base
