#pragma once

// JSON text written piece by piece into one string, byte for byte as the library's compact
// dump writes it with invalid UTF-8 replaced (what dumpText stores): a text made of known parts
// (a job's payload) is written without building its map first, and dumpText itself writes
// through these.

#include "base/json.h"

#include <QStringView>

#include <string>
#include <string_view>

namespace local_core {

// Appends `v` as dumpText writes it.
void appendJson(std::string &out, const base::Json &v);
// A text value, quoted and escaped; well-formed UTF-8 is copied as it is, and a text that is
// not is written by the library itself, which replaces what it cannot read.
void appendJsonString(std::string &out, std::string_view utf8);
// The same of a QString's UTF-8 (as toStdString gives it).
void appendJsonString(std::string &out, QStringView text);
// A real: the shortest text that reads back as the same number, a whole one with ".0"
// ("15000.0"), null when it is not finite.
void appendJsonReal(std::string &out, double v);
void appendJsonInteger(std::string &out, qint64 v);

} // namespace local_core
