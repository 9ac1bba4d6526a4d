#include "core/common/field_reader.h"

#include <cmath>

namespace core {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

} // namespace

std::string FieldReader::snakeTwin(std::string_view key)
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

void FieldReader::fail(std::string_view key, const char *expected, const base::Json *got)
{
    throw base::DecodeError(QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: %1").arg(keyText(key)),
            QStringLiteral("%1: expected %2, got %3")
                    .arg(keyText(key), QString::fromUtf8(expected),
                            got ? QString::fromUtf8(got->type_name()) : QStringLiteral("nothing")));
}

const base::Json *FieldReader::find(std::string_view key) const
{
    const std::string twin = snakeTwin(key);
    return base::jFind(_map, key, twin == key ? std::string_view() : std::string_view(twin));
}

QString FieldReader::textOf(const base::Json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get_ref<const std::string &>());
    return QString::fromUtf8(base::dumpJson(v));
}

std::optional<double> FieldReader::numberOf(const base::Json &v)
{
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }
    if (!v.is_string())
        return std::nullopt;
    bool ok = false;
    const double d =
            QString::fromStdString(v.get_ref<const std::string &>()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString FieldReader::text(std::string_view key, const QString &def) const
{
    const base::Json *v = find(key);
    if (!v)
        return def;
    if (!v->is_string())
        fail(key, "text", v);
    return QString::fromStdString(v->get_ref<const std::string &>());
}

QString FieldReader::requiredText(std::string_view key) const
{
    const base::Json *v = find(key);
    if (!v || !v->is_string())
        fail(key, "text", v);
    return QString::fromStdString(v->get_ref<const std::string &>());
}

std::optional<QString> FieldReader::optText(std::string_view key) const
{
    if (!find(key))
        return std::nullopt;
    return text(key);
}

QString FieldReader::anyText(std::string_view key, const QString &def) const
{
    const base::Json *v = find(key);
    return v ? textOf(*v) : def;
}

qint64 FieldReader::integer(std::string_view key, qint64 def) const
{
    const base::Json *v = find(key);
    if (!v)
        return def;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_unsigned())
        return qint64(v->get<quint64>());
    fail(key, "integer", v);
}

qint64 FieldReader::truncated(std::string_view key, qint64 def) const
{
    const auto v = optTruncated(key);
    return v ? *v : def;
}

std::optional<qint64> FieldReader::optTruncated(std::string_view key) const
{
    const base::Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_unsigned())
        return qint64(v->get<quint64>());
    if (v->is_number_float()) {
        const double d = std::trunc(v->get<double>());
        // Outside the 64-bit range the cast would be undefined.
        if (std::isfinite(d) && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    fail(key, "number", v);
}

double FieldReader::real(std::string_view key, double def) const
{
    const auto v = optReal(key);
    return v ? *v : def;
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
    const base::Json *v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, "number", v);
    return v->get<double>();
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
    const base::Json *v = find(key);
    if (!v)
        return def;
    if (!v->is_boolean())
        fail(key, "flag", v);
    return v->get<bool>();
}

bool FieldReader::isExactlyTrue(std::string_view key) const
{
    const base::Json *v = find(key);
    return v && v->is_boolean() && v->get<bool>();
}

} // namespace core
