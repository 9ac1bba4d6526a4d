/*
 * Turns bytes into JSON values and back, and reads typed fields out of JSON objects. The field
 * readers look their value up through jFind, so a missing key, a null and a map that is not an
 * object all lead to the default or empty result. They differ in which kinds they accept: the
 * strict ones end in wrongKind, which throws through jRefuse, while jIsTrue, jAnyText and
 * jTextOnly take any kind without refusing it.
 */
#include "base/json.h"

#include "base/json_parse.h"
#include "base/json_reader.h"

#include <cmath>

namespace base {

// The program's own errors give their QString message directly; any other exception has its what()
// read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *err = dynamic_cast<const Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

// Text from files and servers alike: read under the nesting and size limits of json_parse.h.
Json parseJson(const QByteArray &bytes)
{
    return parseBoundedJson(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::optional<Json> tryParseJson(const QByteArray &bytes)
{
    return tryParseBoundedJson(std::string_view(bytes.constData(), size_t(bytes.size())));
}

QByteArray dumpJson(const Json &value)
{
    // Invalid UTF-8 inside a string is written as the replacement character; the library's default
    // handler would throw here. The -1 means no indentation, and false leaves non-ASCII text such
    // as Lao unescaped.
    const std::string s = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A null under the key does not stop the search: {"unitPrice": null, "unit_price": 5} with both
// names gives 5. The result points into the map, so it must not be used after the map is changed
// or destroyed.
const Json *jFind(const Json &map, std::string_view key, std::string_view twin)
{
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    if (it != map.end() && !it->is_null())
        return &*it;
    if (!twin.empty()) {
        it = map.find(twin);
        if (it != map.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

// Puts an underscore before each ASCII capital except at the very start, and lowers it:
// "unitPrice" becomes "unit_price", "itemID" becomes "item_i_d".
std::string jSnakeTwin(std::string_view key)
{
    std::string out;
    out.reserve(key.size() + 4);
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty())
                out.push_back('_');
            out.push_back(char(c - 'A' + 'a'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The message names only the key; the detail adds the expected and actual kinds, as in "qty:
// expected integer, got string". The value itself appears in neither. A null pointer reads as
// "nothing".
void jRefuse(std::string_view key, const char *expected, const Json *got)
{
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    throw DecodeError(QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: %1").arg(name),
                      QStringLiteral("%1: expected %2, got %3")
                              .arg(name, QString::fromUtf8(expected),
                                   got ? QString::fromUtf8(got->type_name()) : QStringLiteral("nothing")));
}

// A string comes back without quotes; other kinds come back as compact JSON, so 5 gives "5" and
// true gives "true".
QString jTextOf(const Json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get_ref<const std::string &>());
    return QString::fromUtf8(dumpJson(v));
}

// Gives nullopt rather than throwing, both for other kinds and for text that is no finite number.
std::optional<double> jNumberOf(const Json &v)
{
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }
    if (!v.is_string())
        return std::nullopt;
    bool ok = false;
    const double d = QString::fromStdString(v.get_ref<const std::string &>()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

namespace {

// Being noreturn, it lets a reader end with this call and no return statement.
[[noreturn]] void wrongKind(std::string_view key, const char *expected, const Json &v)
{
    jRefuse(key, expected, &v);
}

} // namespace

QString jString(const Json &map, std::string_view key, const QString &def, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return def;
    if (!v->is_string())
        wrongKind(key, "text", *v);
    return QString::fromStdString(v->get_ref<const std::string &>());
}

namespace {

// The value of an integer written as one (signed or not); none for any other kind.
std::optional<qint64> writtenInteger(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_unsigned())
        return qint64(v.get<quint64>());
    return std::nullopt;
}

} // namespace

// A real with no fraction is accepted too: 15000.0 reads as 15000, while 2.5 is refused.
qint64 jInt(const Json &map, std::string_view key, qint64 def, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return def;
    if (const auto i = writtenInteger(*v))
        return *i;
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::floor(d))
            return qint64(d);
    }
    wrongKind(key, "integer", *v);
}

// Stricter than jInt: even 15000.0 is refused, because it was written as a real. Missing gives
// nullopt, so the caller can tell it from a stored 0.
std::optional<qint64> jExactInt(const Json &map, std::string_view key, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return std::nullopt;
    if (const auto i = writtenInteger(*v))
        return i;
    wrongKind(key, "integer", *v);
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2.
std::optional<qint64> jTruncated(const Json &map, std::string_view key, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return std::nullopt;
    if (const auto i = writtenInteger(*v))
        return i;
    if (v->is_number_float()) {
        const double d = std::trunc(v->get<double>());
        // Outside the 64-bit range the cast would be undefined.
        if (std::isfinite(d) && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    wrongKind(key, "number", *v);
}

// Integers are accepted and widened, but numeric text is refused; jNumber is the reader that takes
// both.
double jDouble(const Json &map, std::string_view key, double def, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return def;
    if (!v->is_number())
        wrongKind(key, "number", *v);
    return v->get<double>();
}

double jNumber(const Json &map, std::string_view key, double def, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return def;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get_ref<const std::string &>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    wrongKind(key, "number", *v);
}

bool jBool(const Json &map, std::string_view key, bool def, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return def;
    if (!v->is_boolean())
        wrongKind(key, "boolean", *v);
    return v->get<bool>();
}

// Where jBool would throw, this gives false: 1 and "true" both count as not true.
bool jIsTrue(const Json &map, std::string_view key, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    return v && v->is_boolean() && v->get<bool>();
}

QString jAnyText(const Json &map, std::string_view key, const QString &def, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    return v ? jTextOf(*v) : def;
}

QString jTextOnly(const Json &map, std::string_view key)
{
    const Json *v = jFind(map, key, {});
    return v && v->is_string() ? toQ(v->get<std::string>()) : QString();
}

// One element that is not text, null included, refuses the whole list rather than being skipped.
QStringList jStringList(const Json &map, std::string_view key, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return {};
    if (!v->is_array())
        wrongKind(key, "list", *v);
    QStringList out;
    for (const Json &e : *v) {
        if (!e.is_string())
            wrongKind(key, "list of text", e);
        out << QString::fromStdString(e.get_ref<const std::string &>());
    }
    return out;
}

// Returns a copy, so changing it leaves the map as it was.
Json jObject(const Json &map, std::string_view key, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return Json::object();
    if (!v->is_object())
        wrongKind(key, "map", *v);
    return *v;
}

Json jArray(const Json &map, std::string_view key, std::string_view twin)
{
    const Json *v = jFind(map, key, twin);
    if (!v)
        return Json::array();
    if (!v->is_array())
        wrongKind(key, "list", *v);
    return *v;
}

// 3.0 is stored as 3 and 9.75 stays real. The bound lies below 2^53, where a double still holds
// every whole number exactly; larger or non-finite values stay real.
Json jQuantity(double v)
{
    if (std::isfinite(v) && std::trunc(v) == v && std::abs(v) < 9e15)
        return Json(qint64(v));
    return jReal(v);
}

} // namespace base
