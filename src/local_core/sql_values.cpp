/*
 * Carries values between SQLite statements and JSON in both directions. Reading goes from column
 * to row to list of rows, while binding and text output share dumpText for maps and lists.
 * Decoding refuses anything that is not a map.
 */
#include "local_core/sql_values.h"

#include "base/json_parse.h"
#include "base/sqlite.h"
#include "local_core/json_text.h"

namespace local_core {

base::Json columnJson(const base::Statement &st, int col)
{
    using Kind = base::Statement::ColumnKind;
    switch (st.columnKind(col)) {
    case Kind::Integer:
        return base::Json(st.int64(col));
    case Kind::Real:
        return base::jReal(st.real(col));
    case Kind::Text:
    case Kind::Blob:
        return base::Json(st.textStd(col));
    case Kind::Null:
        break;
    }
    return base::Json();
}

base::Json rowJson(const base::Statement &st)
{
    base::Json row = base::Json::object();
    const int n = st.columnCount();
    // Columns are keyed by name, so when two share one the later value replaces the earlier; a
    // join needs aliases.
    for (int i = 0; i < n; ++i)
        row[st.columnNameStd(i)] = columnJson(st, i);
    return row;
}

std::vector<base::Json> allRows(base::Statement &st)
{
    std::vector<base::Json> rows;
    // Resets the statement also when a step throws.
    ResetOnExit reset(st);
    while (st.step())
        rows.push_back(rowJson(st));
    return rows;
}

void bindJson(base::Statement &st, int i, const base::Json &v)
{
    // Integers are tested before is_number(), which accepts them too; otherwise 7 would be bound
    // as the real 7.0.
    if (v.is_null())
        st.bind(i, nullptr);
    else if (v.is_string())
        st.bind(i, v.get_ref<const std::string &>());
    else if (v.is_boolean())
        st.bind(i, v.get<bool>());
    else if (v.is_number_integer())
        st.bind(i, v.get<qint64>());
    else if (v.is_number())
        st.bind(i, v.get<double>());
    else
        st.bind(i, dumpText(v));
}

QString textOf(const base::Json &v)
{
    if (v.is_null())
        return {};
    // Text goes out without quotes, so the string "5" and the number 5 both give 5.
    if (v.is_string())
        return QString::fromStdString(v.get_ref<const std::string &>());
    return QString::fromStdString(dumpText(v));
}

std::string dumpText(const base::Json &v)
{
    std::string text;
    appendJson(text, v);
    return text;
}

std::string textWithLastEntry(std::string mapText, const char *key, const std::string &valueText)
{
    // The text must be a compact map ending in its brace. With key b and value 2, {} becomes
    // {"b":2} and {"a":1} becomes {"a":1,"b":2}. The key is neither escaped nor checked for a
    // duplicate.
    mapText.pop_back(); // the closing brace
    if (mapText.size() > 1)
        mapText += ',';
    mapText += '"';
    mapText += key;
    mapText += "\":";
    mapText += valueText;
    mapText += '}';
    return mapText;
}

std::optional<base::Json> decodeObject(const std::string &text)
{
    auto v = base::tryParseBoundedJson(text);
    // A list such as [1] parses but still gives nullopt.
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

ResetOnExit::~ResetOnExit()
{
    _st.reset();
}

} // namespace local_core
