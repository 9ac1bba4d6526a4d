#pragma once

// Conversions between SQLite values and the JSON value model, shared by the store's
// translation units.

#include "base/json.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace base {
class Statement;
}

namespace local_core {

// A column of the current row: integers stay integers, reals reals, text text, NULL null.
base::Json columnJson(const base::Statement &st, int col);
// The current row as a map of column name to value.
base::Json rowJson(const base::Statement &st);
// Every row left in `st`, each as rowJson gives it; the statement is reset after.
std::vector<base::Json> allRows(base::Statement &st);
// Binds a JSON value: text, integer, real, bool (0/1) and null as themselves; a map or list
// as its JSON text.
void bindJson(base::Statement &st, int i, const base::Json &v);

// The text a reader takes for a value: text as itself, null as empty, anything else as JSON.
QString textOf(const base::Json &v);
// Compact JSON text, with invalid UTF-8 replaced rather than thrown.
std::string dumpText(const base::Json &v);
// The text dumpText writes for the map whose text is `mapText` with `key` (plain ASCII) and
// the value whose text is `valueText` added as its last entry, without building that map.
std::string textWithLastEntry(std::string mapText, const char *key, const std::string &valueText);
// Decodes stored JSON; nullopt when it does not parse or is not a map.
std::optional<base::Json> decodeObject(const std::string &text);

// Resets a statement when the reading scope ends, so a read that stops after its first row
// never keeps a read transaction open.
class ResetOnExit
{
public:
    explicit ResetOnExit(base::Statement &st)
        : _st(st)
    { }
    ~ResetOnExit();
    ResetOnExit(const ResetOnExit &) = delete;
    ResetOnExit &operator=(const ResetOnExit &) = delete;

private:
    base::Statement &_st;
};

} // namespace local_core
