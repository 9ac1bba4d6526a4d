#include "local_core/json_text.h"

#include <charconv>
#include <cmath>

namespace local_core {

namespace {

constexpr char kJsonTextHex[] = "0123456789abcdef";

// The length of the well-formed UTF-8 sequence starting at s[i] (a byte of 0x80 or more), or 0
// when it is not one: the sequences of Unicode's table 3-7, which the library's decoder
// accepts (no overlong form, no surrogate, nothing past U+10FFFF).
size_t jsonTextSequenceLength(std::string_view s, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (s.size() - i < length)
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return length;
}

// An ASCII character that the library writes escaped: a control character, a quote or a
// backslash.
void appendJsonTextEscape(std::string &out, unsigned char c)
{
    out += '\\';
    switch (c) {
    case '\b': out += 'b'; break;
    case '\t': out += 't'; break;
    case '\n': out += 'n'; break;
    case '\f': out += 'f'; break;
    case '\r': out += 'r'; break;
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    default:
        out += "u00";
        out += kJsonTextHex[c >> 4];
        out += kJsonTextHex[c & 0xF];
        break;
    }
}

constexpr bool jsonTextEscaped(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

// What a byte of a text asks of the writer: 0 nothing (copied as it is), 1 an escape, 2 the
// start of a sequence past ASCII.
struct JsonTextByteKinds
{
    unsigned char kind[256] = {};
    constexpr JsonTextByteKinds()
    {
        for (int c = 0; c < 256; ++c)
            kind[c] = c >= 0x80 ? 2 : jsonTextEscaped(static_cast<unsigned char>(c)) ? 1 : 0;
    }
};
constexpr JsonTextByteKinds kJsonTextByteKinds;

} // namespace

void appendJsonString(std::string &out, std::string_view s)
{
    const size_t start = out.size();
    out += '"';
    size_t copied = 0; // s[copied, i) is still to be copied as it is
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const unsigned char kind = kJsonTextByteKinds.kind[c];
        if (kind == 0) {
            ++i;
            continue;
        }
        if (kind == 1) {
            out.append(s.data() + copied, i - copied);
            appendJsonTextEscape(out, c);
            copied = ++i;
            continue;
        }
        const size_t length = jsonTextSequenceLength(s, i);
        if (length == 0) {
            // Not UTF-8: the library's own replacement, for the whole text.
            out.resize(start);
            out += base::Json(std::string(s)).dump(-1, ' ', false, base::Json::error_handler_t::replace);
            return;
        }
        i += length;
    }
    out.append(s.data() + copied, s.size() - copied);
    out += '"';
}

void appendJsonString(std::string &out, QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            appendJsonString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
            return;
        }
    }
    out += '"';
    for (const QChar ch : text) {
        const auto c = static_cast<unsigned char>(ch.unicode());
        if (jsonTextEscaped(c))
            appendJsonTextEscape(out, c);
        else
            out += char(c);
    }
    out += '"';
}

void appendJsonReal(std::string &out, double v)
{
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // A whole number below 10^15 is written as the library writes it, its digits and ".0"
    // (below 2^53 every whole number is a double of its own, so its digits are the shortest
    // text that reads back as it; from 10^15 on the library writes an exponent).
    if (std::abs(v) < 1e15 && v == std::trunc(v)) {
        if (std::signbit(v))
            out += '-';
        appendJsonInteger(out, qint64(std::abs(v)));
        out += ".0";
        return;
    }
    // The routine the library's dump writes reals with.
    char buffer[64];
    const char *end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, size_t(end - buffer));
}

void appendJsonInteger(std::string &out, qint64 v)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, size_t(result.ptr - buffer));
}

void appendJson(std::string &out, const base::Json &v)
{
    using Type = base::Json::value_t;
    switch (v.type()) {
    case Type::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, std::string_view(it.key()));
            out += ':';
            appendJson(out, it.value());
        }
        out += '}';
        return;
    }
    case Type::array: {
        out += '[';
        bool first = true;
        for (const base::Json &e : v) {
            if (!first)
                out += ',';
            first = false;
            appendJson(out, e);
        }
        out += ']';
        return;
    }
    case Type::string:
        appendJsonString(out, std::string_view(v.get_ref<const std::string &>()));
        return;
    case Type::boolean:
        out += v.get<bool>() ? "true" : "false";
        return;
    case Type::number_integer:
        appendJsonInteger(out, v.get<qint64>());
        return;
    case Type::number_unsigned: {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v.get<quint64>());
        out.append(buffer, size_t(result.ptr - buffer));
        return;
    }
    case Type::number_float:
        appendJsonReal(out, v.get<double>());
        return;
    case Type::null:
        out += "null";
        return;
    case Type::binary:
    case Type::discarded:
        break;
    }
    out += v.dump(-1, ' ', false, base::Json::error_handler_t::replace);
}

} // namespace local_core
