/*
 * Compares JSON values loosely for filters and by kind for sorting, and matches texts against LIKE
 * patterns. looseEquals and looseOrder read numeric texts through numberOf, while sortOrder
 * compares ranks first and looks at the values only within one rank. likeMatch decodes the pattern
 * with nextChar, cuts it at each `%` into Segments and feeds them the text from left to right, all
 * sharing one position. Pattern and text both pass through folded, so either may be in capitals.
 */
#include "server/value_compare.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdint>
#include <utility>
#include <vector>

namespace server {

namespace {

// The whole text has to be the number: "12" and "1e3" convert, while "12px", " 12" and "" give
// nullopt, as from_chars skips no leading space and `end` must reach the last byte.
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

} // namespace

bool looseEquals(const base::Json &a, const base::Json &b)
{
    // Comes before the number branch because numberOf has no value for null. Null equals 0 and "",
    // but not "0", which is a text with content.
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
    // One number or boolean makes the comparison numeric: 10 against "9" gives 1, while the texts
    // "10" and "9" reach the byte comparison below and give -1. Null counts as 0 here, and a side
    // such as "abc" leaves the pair without order.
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

// Always gives an answer, unlike looseOrder: a text is not read as a number here, so 10 sorts
// before "9" because its rank is lower.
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

namespace {

// Larger than any value nextChar can return, so no character of a pattern is mistaken for the
// wildcard.
constexpr char32_t kAnyChar = 0xFFFFFFFF; // `_` in a segment

// The code point at `i`, moving `i` past it; a byte that starts no valid sequence is one
// character of its own.
char32_t nextChar(std::string_view s, size_t &i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0x110000 + b; // outside Unicode: equal only to the same stray byte
    }
    // Keeps the payload bits of the first byte; each further byte adds six. For C3 A9 that is 3,
    // then 3 * 64 + 0x29 = 233, U+00E9.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cont >> 6) != 0x2) {
            // Only the first byte is given up, since the byte that broke the sequence may start a
            // character: C3 41 reads as a stray C3 and then `A`.
            ++i;
            return 0x110000 + b;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    i += size_t(len);
    return c;
}

char32_t folded(char32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// One run of a pattern between `%`s, matched by the shift-and method: bit j of the state is
// set when the last j+1 characters of the text match the first j+1 of the segment. Each
// character fed costs one step per 64 characters of the segment, plus the look-up of its mask:
// one step for ASCII, a binary search over the segment's other characters otherwise.
class Segment
{
public:
    // `chars` must not be empty, as feed computes `_length - 1`. `_steps` is a reference to the
    // caller's counter, which has to outlive the segment.
    Segment(std::vector<char32_t> chars, size_t &steps)
        : _length(chars.size()), _words((chars.size() + 63) / 64), _steps(steps)
    {
        _any.assign(_words, 0);
        for (size_t j = 0; j < _length; ++j)
            if (chars[j] == kAnyChar)
                _any[j / 64] |= uint64_t(1) << (j % 64);
        std::vector<char32_t> others;
        for (const char32_t c : chars)
            if (c >= 128 && c != kAnyChar)
                others.push_back(c);
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());
        // Every entry must exist, in sorted order, before maskFor runs: it looks characters up by
        // binary search and uses the result without testing for the end.
        for (const char32_t c : others)
            _other.emplace_back(c, _any);
        // Masks start as copies of `_any`, so a `_` position accepts every character. For "a_a"
        // the mask of `a` is 111 in binary and that of an absent character 010.
        for (size_t j = 0; j < _length; ++j) {
            if (chars[j] == kAnyChar)
                continue;
            std::vector<uint64_t> &m = maskFor(chars[j]);
            m[j / 64] |= uint64_t(1) << (j % 64);
        }
        _state.assign(_words, 0);
    }

    size_t length() const { return _length; }

    // Feeds one character; true when the segment ends with it.
    bool feed(char32_t c)
    {
        const std::vector<uint64_t> &m = maskOf(c);
        _steps += _words;
        // The 1 shifted into bit 0 lets a match begin at each character. With "a_a" and the text
        // "aba" the state goes 001, 010, 101, and bit 2 reports the match.
        uint64_t carry = 1;
        for (size_t w = 0; w < _words; ++w) {
            // The top bit is read before the shift destroys it; it becomes bit 0 of the next word,
            // so a segment longer than 64 characters matches across words.
            const uint64_t next = (_state[w] >> 63) & 1;
            _state[w] = ((_state[w] << 1) | carry) & m[w];
            carry = next;
        }
        const size_t last = _length - 1;
        return (_state[last / 64] >> (last % 64)) & 1;
    }

    void restart() { std::fill(_state.begin(), _state.end(), 0); }

    // Whether the segment matches the text at `i` exactly, moving `i` past it.
    bool matchesAt(std::string_view text, size_t &i)
    {
        // From an empty state the last bit cannot be set before `_length` characters are fed, so a
        // hit means the match began at `i`. After a failure `i` may have moved.
        restart();
        bool hit = false;
        for (size_t n = 0; n < _length; ++n) {
            if (i >= text.size())
                return false;
            hit = feed(folded(nextChar(text, i)));
        }
        return hit;
    }

private:
    using Mask = std::pair<char32_t, std::vector<uint64_t>>;

    // The entry of `c` in the sorted `_other`, or its end.
    std::vector<Mask>::const_iterator otherOf(char32_t c) const
    {
        size_t n = _other.size();
        auto it = _other.begin();
        while (n > 0) {
            ++_steps;
            const size_t half = n / 2;
            if (it[std::ptrdiff_t(half)].first < c) {
                it += std::ptrdiff_t(half + 1);
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return it != _other.end() && it->first == c ? it : _other.end();
    }

    std::vector<uint64_t> &maskFor(char32_t c)
    {
        if (c < 128) {
            if (_ascii[c].empty())
                _ascii[c] = _any;
            return _ascii[c];
        }
        // Every character of the segment has its entry, made in the constructor.
        return _other[size_t(otherOf(c) - _other.begin())].second;
    }

    const std::vector<uint64_t> &maskOf(char32_t c) const
    {
        if (c < 128) {
            ++_steps;
            return _ascii[c].empty() ? _any : _ascii[c];
        }
        const auto it = otherOf(c);
        return it == _other.end() ? _any : it->second;
    }

    size_t _length;
    size_t _words;
    size_t &_steps;
    std::vector<uint64_t> _any;
    std::vector<uint64_t> _ascii[128];
    std::vector<Mask> _other; // sorted by character
    std::vector<uint64_t> _state;
};

} // namespace

bool likeMatch(std::string_view text, std::string_view pattern)
{
    size_t steps = 0;
    return likeMatch(text, pattern, steps);
}

bool likeMatch(std::string_view text, std::string_view pattern, size_t &steps)
{
    steps = 0;
    const bool contains = pattern.find('%') == std::string_view::npos;
    // `contains` is also true for an empty pattern, which keeps front and back from being called
    // on one.
    const bool openStart = contains || pattern.front() == '%';
    const bool openEnd = contains || pattern.back() == '%';
    std::vector<Segment> segments;
    std::vector<char32_t> run;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '%') {
            ++i;
            if (!run.empty())
                segments.emplace_back(std::exchange(run, {}), steps);
            continue;
        }
        if (pattern[i] == '_') {
            ++i;
            run.push_back(kAnyChar);
            continue;
        }
        run.push_back(folded(nextChar(pattern, i)));
    }
    if (!run.empty())
        segments.emplace_back(std::move(run), steps);
    if (segments.empty())
        return openStart || openEnd || text.empty();

    size_t pos = 0;
    size_t first = 0;
    if (!openStart) {
        if (!segments[0].matchesAt(text, pos))
            return false;
        first = 1;
        if (segments.size() == 1)
            return openEnd || pos == text.size();
    }
    // Every other segment is taken at its first occurrence after the one before: with
    // fixed-length segments and `%` between them that never loses a match.
    for (size_t k = first; k < segments.size(); ++k) {
        Segment &seg = segments[k];
        // A last segment with no `%` after it must end where the text ends, so it is fed to the
        // end and `found` keeps the latest answer: "%ab" on "abac" hits after two characters but
        // finishes false.
        const bool anchoredEnd = k + 1 == segments.size() && !openEnd;
        seg.restart();
        bool found = false;
        while (pos < text.size()) {
            found = seg.feed(folded(nextChar(text, pos)));
            if (found && !anchoredEnd)
                break;
        }
        if (!found)
            return false;
    }
    return true;
}

bool isUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size())
            return false;
        // C0 AF decodes to 0x2F, which one byte can hold, so the checks below refuse it.
        char32_t c = b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cont >> 6) != 0x2)
                return false;
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))
            || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += size_t(len);
    }
    return true;
}

// Texts skip dump, which would add quotes; looseOrder relies on null giving "" to place it before
// other texts.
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
