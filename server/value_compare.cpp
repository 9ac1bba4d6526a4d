#include "server/value_compare.h"

#include <charconv>
#include <cctype>
#include <vector>

namespace server {

namespace {

std::optional<double> numberOf(const base::Json &v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        const std::string &s = v.get_ref<const std::string &>();
        if (s.empty())
            return std::nullopt;
        double d = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec == std::errc() && end == s.data() + s.size())
            return d;
    }
    return std::nullopt;
}

bool isEmptyValue(const base::Json &v)
{
    return v.is_null() || (v.is_string() && v.get_ref<const std::string &>().empty())
            || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0.0);
}

int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int rank(const base::Json &v)
{
    if (v.is_null())
        return 0;
    if (v.is_boolean())
        return 1;
    if (v.is_number())
        return 2;
    if (v.is_string())
        return 3;
    return 4;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

bool looseEquals(const base::Json &a, const base::Json &b)
{
    if (a.is_null() || b.is_null())
        return isEmptyValue(a) && isEmptyValue(b);
    if (a.is_number() || b.is_number()) {
        auto x = numberOf(a), y = numberOf(b);
        return x && y && *x == *y;
    }
    if (a.is_string() && b.is_string())
        return a.get_ref<const std::string &>() == b.get_ref<const std::string &>();
    if (a.is_boolean() && b.is_boolean())
        return a.get<bool>() == b.get<bool>();
    if (a.is_boolean() || b.is_boolean())
        return valueText(a) == valueText(b); // true = "true"
    return a.dump() == b.dump();
}

std::optional<int> looseOrder(const base::Json &a, const base::Json &b)
{
    if (a.is_null() && b.is_null())
        return 0;
    if (a.is_number() || b.is_number() || a.is_boolean() || b.is_boolean()) {
        auto num = [](const base::Json &v) -> std::optional<double> {
            if (v.is_boolean())
                return v.get<bool>() ? 1.0 : 0.0;
            if (v.is_null())
                return 0.0;
            return numberOf(v);
        };
        auto x = num(a), y = num(b);
        if (!x || !y)
            return std::nullopt;
        return sign(*x - *y);
    }
    if ((a.is_string() || a.is_null()) && (b.is_string() || b.is_null())) {
        const int c = valueText(a).compare(valueText(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return std::nullopt;
}

int sortOrder(const base::Json &a, const base::Json &b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        return int(a.get<bool>()) - int(b.get<bool>());
    case 2:
        return sign(a.get<double>() - b.get<double>());
    case 3: {
        const int c = a.get_ref<const std::string &>().compare(b.get_ref<const std::string &>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
        const int c = a.dump().compare(b.dump());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

bool likeMatch(std::string_view text, std::string_view pattern)
{
    std::string p(pattern);
    if (p.find('%') == std::string::npos)
        p = "%" + p + "%";
    // Iterative matcher with one backtrack point per `%`, so no pattern can make it blow up.
    size_t t = 0, i = 0, starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (i < p.size() && (p[i] == '_' || lower(p[i]) == lower(text[t]))) {
            ++i;
            ++t;
        } else if (i < p.size() && p[i] == '%') {
            starP = i++;
            starT = t;
        } else if (starP != std::string::npos) {
            i = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (i < p.size() && p[i] == '%')
        ++i;
    return i == p.size();
}

std::string valueText(const base::Json &v)
{
    if (v.is_null())
        return {};
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    return v.dump();
}

} // namespace server
