#pragma once

// A pull reader for the large parts of a workbook (the sheets and the shared strings), over
// the part's UTF-8 bytes without turning them into UTF-16 first. It reads what a workbook's
// parts use of XML and checks what makes a document well formed: names that open and close in
// step, quoted and unique attributes, known character and entity references, no stray text
// outside the root, no early end. A DOCTYPE (and with it every entity declaration) is refused
// before anything of it is read. Every refusal is a base::DecodeError with the workbook's Lao
// message; the detail names the part.
//
// Names are matched by their local part ("x:c" is "c"), as the sheets' readers want.

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace core {

namespace detail {

// Byte classes, by table: the reader's loops stop on the part's closing NUL (a QByteArray always
// holds one past its end), which is in no class but kStop.
enum : unsigned char { kNameStart = 1, kNameChar = 2, kSpace = 4, kStop = 8 };

struct ByteClasses
{
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
            if (start)
                of[c] |= kNameStart | kNameChar;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.')
                of[c] |= kNameChar;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                of[c] |= kSpace;
            // What ends a plain run of an attribute value or a text: controls (NUL too), the
            // quotes, '<' and '&'.
            if (c < 0x20 || c == '"' || c == '\'' || c == '<' || c == '&')
                of[c] |= kStop;
        }
    }
};
inline constexpr ByteClasses kClass;

// Where the run of bytes from `at` that holds no kStop byte ends: eight bytes at a time while
// they lie within the part's `size`, then byte by byte up to the closing NUL. Attribute values
// and cell texts are short and end at an unpredictable byte, which a byte loop pays for in
// mispredicted branches.
[[gnu::always_inline]] inline size_t plainRunEnd(const unsigned char *u, size_t at, size_t size)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t high = 0x8080808080808080ULL;
        // A high bit for each byte below n (n <= 0x80), exact up to the first one: a borrow only
        // runs upward from a byte that is itself below n.
        const auto below = [](std::uint64_t x, std::uint64_t n) {
            return (x - n * ones) & ~x & high;
        };
        while (at + 8 <= size) {
            std::uint64_t x;
            std::memcpy(&x, u + at, 8);
            const std::uint64_t hit = below(x, 0x20) | below(x ^ ('"' * ones), 1)
                    | below(x ^ ('\'' * ones), 1) | below(x ^ ('<' * ones), 1)
                    | below(x ^ ('&' * ones), 1);
            if (hit)
                return at + size_t(std::countr_zero(hit) >> 3);
            at += 8;
        }
    }
    while (!(kClass.of[u[at]] & kStop))
        ++at;
    return at;
}

// Whether the `n` bytes at `a` and `b` are alike; names are a few bytes, too short for the call
// memcmp costs.
inline bool sameBytes(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

inline std::string_view localOf(std::string_view qname)
{
    const size_t colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

} // namespace detail

class XmlScan
{
public:
    enum class Token { Start, End, Text, Done };

    struct Attr
    {
        std::string_view name;  // local name
        std::string_view qname; // as written, prefix and all
        std::string_view raw;  // as written, between the quotes
        bool plain = true;     // no reference and no white space to normalise
    };

    // `bytes` must outlive the reader. A part in another encoding than UTF-8 is decoded and
    // read as UTF-8.
    XmlScan(const QByteArray &bytes, QString part);

    Token next();
    Token token() const { return _token; }

    // The current start or end tag's local name.
    std::string_view name() const { return _name; }
    bool isStart(std::string_view n) const { return _token == Token::Start && _name == n; }
    bool isEnd(std::string_view n) const { return _token == Token::End && _name == n; }

    // The current start tag's attributes.
    const std::vector<Attr> &attrs() const { return _attrs; }
    std::string_view attrRaw(std::string_view localName) const;
    // An attribute's value with its references resolved and white space normalised.
    std::string value(const Attr &a) const;

    // The current text token, references resolved, appended to `out`.
    void appendText(std::string &out) const;

    // After a start tag: to its end. `elementText` collects the text within (children's too),
    // refusing more than `capBytes` bytes of it.
    void skipElement();
    void elementText(std::string &out, size_t capBytes);
    // Right after a start tag: when its first child is `<name>` as written (no prefix, no
    // attributes) holding only text with nothing to resolve, that text appended to `out`
    // (refusing more than `capBytes` bytes of it) and the reader past the child's end tag, as
    // if its tokens had been read; false, nothing read, otherwise. The cells of a sheet and
    // the shared strings mostly take this path.
    bool plainChildText(std::string_view name, std::string &out, size_t capBytes);
    // When the cursor is at the open element's end tag as written ("</name>"), that tag read as
    // the next token would be; false, nothing read, otherwise.
    bool endAsWritten();

    // When the cursor is at `<outer><inner>text</inner></outer>` as written, with a text of at
    // most `capBytes` bytes and nothing to resolve: the text appended to `out` and the whole
    // element read, as its tokens would read it; false, nothing read, otherwise. A shared
    // string mostly takes this path.
    bool plainTextElement(
            std::string_view outer, std::string_view inner, std::string &out, size_t capBytes);

    // A sheet's cell as most writers write it: `<c` and attributes named r, s or t (each once,
    // one space before each, double quotes, nothing to resolve), then `/>`, `></c>` or
    // `><v>text</v></c>` with a text of at most `capBytes` bytes and nothing to resolve.
    struct PlainCell
    {
        std::string_view r, s, t; // null when not given
        std::string_view value;
        bool hasValue = false;
    };
    // When the cursor is at such a cell, the whole element read, as the tokens of next(),
    // plainChildText and endAsWritten would read it, into `cell`; false, nothing read,
    // otherwise (the tokens read it then).
    bool plainCell(PlainCell &cell, size_t capBytes);

    const QString &part() const { return _part; }
    [[noreturn]] void fail(const char *what) const;

    // Reading a part whose bytes are still arriving. The reader is made over the first bytes
    // (when they settle its encoding, see `settledBy`) and told with `setPartial` that more is
    // to come: reaching their end then fails instead of ending the document, so whatever read
    // up to the end goes back to a mark (`mark`, `restore`) and is read again once `rebind`
    // has the longer bytes (the same bytes, more of them; they may have moved).
    struct Mark
    {
        size_t at = 0;
        std::vector<std::pair<size_t, size_t>> open;
        Token token = Token::Done;
        bool closeNext = false;
        bool rootSeen = false;
    };
    // Whether the first bytes of a part are enough to know how all of it is read: UTF-8 (with
    // or without its mark), any declaration's end among them.
    static bool settledBy(const QByteArray &head);
    void setPartial(bool partial) { _partial = partial; }
    void rebind(const QByteArray &bytes);
    size_t unread() const { return _size - _at; }
    size_t bytesAfter(const Mark &m) const { return _size - m.at; }
    void mark(Mark &m) const;
    void restore(const Mark &m);

private:
    void readMarkup();
    void readStartTag();
    void readEndTag();
    void readText();
    void skipSpace();
    std::string_view readName();
    void checkReference(size_t &at, size_t end);
    void decodeInto(std::string &out, size_t begin, size_t end, bool attribute) const;
    void appendTextSlow(std::string &out) const;
    // Right after a start tag: when the element holds only text with nothing to resolve and
    // its end tag follows as written, that text appended and the reader past the end tag.
    bool plainElementText(std::string &out);

    // The innermost open element's qualified name.
    std::string_view openName() const { return {_p + _open.back().first, _open.back().second}; }

    QByteArray _owned; // when the part had to be re-encoded
    qsizetype _skip = 0; // a byte order mark before the text
    bool _partial = false;
    const char *_p = nullptr;
    size_t _size = 0;
    size_t _at = 0;
    QString _part;

    Token _token = Token::Done;
    std::string_view _name;
    std::vector<Attr> _attrs;
    // The qualified names of the open elements, as offset and size: the bytes may move.
    std::vector<std::pair<size_t, size_t>> _open;
    bool _closeNext = false; // a self-closing tag's end is the next token
    bool _rootSeen = false;
    // The current text token: a span of the part, or a CDATA section taken as it stands.
    size_t _textBegin = 0;
    size_t _textEnd = 0;
    bool _textRaw = false;
    bool _textPlain = true;
};

inline XmlScan::Token XmlScan::next()
{
    if (_closeNext) {
        _closeNext = false;
        _name = detail::localOf(openName());
        _open.pop_back();
        return _token = Token::End;
    }
    if (_token == Token::Done && _rootSeen && _open.empty() && _at >= _size && !_partial)
        return Token::Done;
    for (;;) {
        if (_at >= _size) {
            if (_partial)
                fail("the end of the bytes read so far");
            if (!_open.empty())
                fail("the part ends early");
            if (!_rootSeen)
                fail("the part holds no element");
            return _token = Token::Done;
        }
        if (_p[_at] != '<') {
            readText();
            if (!_open.empty())
                return _token = Token::Text;
            continue; // white space around the root
        }
        _token = Token::Done;
        const unsigned char after = static_cast<unsigned char>(_p[_at + 1]);
        if (after == '/')
            readEndTag();
        else if (detail::kClass.of[after] & detail::kNameStart)
            readStartTag();
        else
            readMarkup();
        if (_token != Token::Done)
            return _token;
    }
}

inline void XmlScan::skipSpace()
{
    while (detail::kClass.of[static_cast<unsigned char>(_p[_at])] & detail::kSpace)
        ++_at;
}

inline std::string_view XmlScan::readName()
{
    const auto *u = reinterpret_cast<const unsigned char *>(_p);
    const size_t begin = _at;
    if (!(detail::kClass.of[u[_at]] & detail::kNameStart))
        fail("a malformed name");
    size_t at = _at + 1;
    while (detail::kClass.of[u[at]] & detail::kNameChar)
        ++at;
    _at = at;
    return {_p + begin, at - begin};
}

inline void XmlScan::readStartTag()
{
    // The cursor is kept in a local: stores into the vectors below could otherwise alias it.
    const auto *u = reinterpret_cast<const unsigned char *>(_p);
    const size_t size = _size;
    size_t at = _at + 1; // past '<'
    auto failAt = [&](const char *what) {
        _at = at;
        fail(what);
    };
    const size_t nameBegin = at;
    size_t colon = 0;
    while (detail::kClass.of[u[at]] & detail::kNameChar) {
        if (u[at] == ':')
            colon = at - nameBegin + 1;
        ++at;
    }
    const std::string_view qname(_p + nameBegin, at - nameBegin);
    if (_open.empty() && _rootSeen)
        failAt("a second root element");
    _attrs.clear();
    for (;;) {
        const size_t before = at;
        while (detail::kClass.of[u[at]] & detail::kSpace)
            ++at;
        const unsigned char c = u[at];
        if (c == '>') {
            ++at;
            break;
        }
        if (c == '/') {
            if (u[at + 1] != '>')
                failAt(at >= size ? "the part ends early" : "a malformed tag");
            at += 2;
            _closeNext = true;
            break;
        }
        if (at >= size)
            failAt("the part ends early");
        if (at == before)
            failAt("attributes run together");
        if (!(detail::kClass.of[c] & detail::kNameStart))
            failAt("a malformed name");
        const size_t attrBegin = at;
        size_t attrColon = 0;
        while (detail::kClass.of[u[at]] & detail::kNameChar) {
            if (u[at] == ':')
                attrColon = at - attrBegin + 1;
            ++at;
        }
        const std::string_view aname(_p + attrBegin, at - attrBegin);
        while (detail::kClass.of[u[at]] & detail::kSpace)
            ++at;
        if (u[at] != '=')
            failAt(at >= size ? "the part ends early" : "an attribute without a value");
        ++at;
        while (detail::kClass.of[u[at]] & detail::kSpace)
            ++at;
        const unsigned char quote = u[at];
        if (quote != '"' && quote != '\'')
            failAt(at >= size ? "the part ends early" : "an unquoted attribute value");
        const size_t vbegin = ++at;
        bool plain = true;
        for (;;) {
            at = detail::plainRunEnd(u, at, size);
            const unsigned char v = u[at];
            if (v == quote)
                break;
            if (at >= size)
                failAt("the part ends early");
            if (v == '<')
                failAt("a '<' in an attribute value");
            if (v == '&') {
                checkReference(at, size);
                plain = false;
            } else if (v == '\t' || v == '\n' || v == '\r') {
                plain = false;
            } else if (v != '"' && v != '\'') {
                failAt("a character the format does not allow");
            }
            ++at;
        }
        for (const Attr &a : _attrs)
            if (a.qname.size() == aname.size() && a.qname[0] == aname[0]
                && detail::sameBytes(a.qname.data(), aname.data(), aname.size()))
                failAt("an attribute given twice");
        // Field by field: a whole Attr built on the stack and copied in is read back wider than
        // it was written, which stalls the store forwarding of every tag.
        Attr &added = _attrs.emplace_back();
        added.name = aname.substr(attrColon);
        added.qname = aname;
        added.raw = std::string_view(_p + vbegin, at - vbegin);
        added.plain = plain;
        ++at; // the closing quote
    }
    _at = at;
    _open.emplace_back(nameBegin, qname.size());
    _rootSeen = true;
    _name = qname.substr(colon);
    _token = Token::Start;
}

inline bool XmlScan::endAsWritten()
{
    if (_closeNext || _open.empty() || _p[_at] != '<' || _p[_at + 1] != '/')
        return false;
    const std::string_view open = openName();
    const size_t close = _at + 2 + open.size();
    if (close >= _size || _p[close] != '>'
        || !detail::sameBytes(_p + _at + 2, open.data(), open.size()))
        return false;
    _at = close + 1;
    _open.pop_back();
    _name = detail::localOf(open);
    _token = Token::End;
    return true;
}

inline bool XmlScan::plainTextElement(
        std::string_view outer, std::string_view inner, std::string &out, size_t capBytes)
{
    // Each byte is looked at only once the one before it matched: none lies past the closing NUL.
    const auto *u = reinterpret_cast<const unsigned char *>(_p);
    const auto tag = [&](size_t at, bool end, std::string_view name) {
        if (u[at] != '<' || (end && u[at + 1] != '/'))
            return size_t(0);
        at += end ? 2 : 1;
        if (!detail::sameBytes(_p + at, name.data(), name.size()) || u[at + name.size()] != '>')
            return size_t(0);
        return at + name.size() + 1;
    };
    if (_closeNext || _open.empty())
        return false;
    size_t at = tag(_at, false, outer);
    if (at)
        at = tag(at, false, inner);
    if (!at)
        return false;
    const size_t begin = at;
    const size_t end = detail::plainRunEnd(u, begin, _size);
    at = tag(end, true, inner);
    if (at)
        at = tag(at, true, outer);
    if (!at || end - begin > capBytes)
        return false;
    out.append(_p + begin, end - begin);
    _at = at;
    _name = outer;
    _token = Token::End;
    return true;
}

inline bool XmlScan::plainCell(PlainCell &cell, size_t capBytes)
{
    // Each byte is looked at only once the one before it matched: none lies past the closing NUL.
    const auto *u = reinterpret_cast<const unsigned char *>(_p);
    size_t at = _at;
    if (_closeNext || _open.empty() || u[at] != '<' || u[at + 1] != 'c' || u[at + 2] != ' ')
        return false;
    at += 3;
    cell = PlainCell();
    unsigned seen = 0;
    for (;;) {
        std::string_view *slot = nullptr;
        unsigned bit = 0;
        switch (u[at]) {
        case 'r':
            slot = &cell.r;
            bit = 1;
            break;
        case 's':
            slot = &cell.s;
            bit = 2;
            break;
        case 't':
            slot = &cell.t;
            bit = 4;
            break;
        default:
            return false;
        }
        if ((seen & bit) || u[at + 1] != '=' || u[at + 2] != '"')
            return false;
        seen |= bit;
        const size_t begin = at + 3;
        const size_t end = detail::plainRunEnd(u, begin, _size);
        if (u[end] != '"')
            return false;
        *slot = std::string_view(_p + begin, end - begin);
        at = end + 1;
        if (u[at] != ' ')
            break;
        ++at;
    }
    if (u[at] == '/') {
        if (u[at + 1] != '>')
            return false;
        at += 2;
    } else if (u[at] == '>') {
        ++at;
        if (u[at] == '<' && u[at + 1] == 'v' && u[at + 2] == '>') {
            const size_t begin = at + 3;
            const size_t end = detail::plainRunEnd(u, begin, _size);
            if (u[end] != '<' || u[end + 1] != '/' || u[end + 2] != 'v' || u[end + 3] != '>'
                    || end - begin > capBytes)
                return false;
            cell.value = std::string_view(_p + begin, end - begin);
            cell.hasValue = true;
            at = end + 4;
        }
        if (u[at] != '<' || u[at + 1] != '/' || u[at + 2] != 'c' || u[at + 3] != '>')
            return false;
        at += 4;
    } else {
        return false;
    }
    _at = at;
    _name = std::string_view("c");
    _token = Token::End;
    return true;
}

inline void XmlScan::readEndTag()
{
    // Mostly the end tag closes the open element as written, without white space before '>'.
    if (endAsWritten())
        return;
    _at += 2; // "</"
    const std::string_view qname = readName();
    skipSpace();
    if (_at >= _size || _p[_at] != '>')
        fail("a malformed end tag");
    ++_at;
    if (_open.empty() || openName() != qname)
        fail("an end tag that does not match its start");
    _open.pop_back();
    _name = detail::localOf(qname);
    _token = Token::End;
}

inline void XmlScan::readText()
{
    const auto *u = reinterpret_cast<const unsigned char *>(_p);
    size_t end = _at;
    _textBegin = _at;
    _textRaw = false;
    _textPlain = true;
    bool blank = true;
    for (;;) {
        while (!(detail::kClass.of[u[end]] & (detail::kStop | detail::kSpace))) {
            blank = false;
            ++end;
        }
        const unsigned char c = u[end];
        if (c == '<' || end >= _size)
            break;
        if (c == '&') {
            checkReference(end, _size);
            _textPlain = false;
            blank = false;
        } else if (c == '\r') {
            _textPlain = false;
        } else if (c == '"' || c == '\'') {
            blank = false;
        } else if (c != ' ' && c != '\t' && c != '\n') {
            _at = end;
            fail("a character the format does not allow");
        }
        ++end;
    }
    _textEnd = end;
    if (_open.empty() && !blank) {
        _at = _textBegin;
        fail("text outside the root element");
    }
    _at = end;
}

inline void XmlScan::skipElement()
{
    int depth = 1;
    while (depth > 0) {
        const Token t = next();
        if (t == Token::Start)
            ++depth;
        else if (t == Token::End)
            --depth;
        else if (t == Token::Done)
            return; // nothing left to skip: the document has ended
    }
}

inline bool XmlScan::plainElementText(std::string &out)
{
    if (_closeNext)
        return false;
    const auto *u = reinterpret_cast<const unsigned char *>(_p);
    const size_t end = detail::plainRunEnd(u, _at, _size);
    if (u[end] != '<' || u[end + 1] != '/')
        return false;
    const std::string_view open = openName();
    if (end + 2 + open.size() >= _size || !detail::sameBytes(_p + end + 2, open.data(), open.size())
        || _p[end + 2 + open.size()] != '>')
        return false;
    out.append(_p + _at, end - _at);
    _at = end + 3 + open.size();
    _open.pop_back();
    _name = detail::localOf(open);
    _token = Token::End;
    return true;
}

inline bool XmlScan::plainChildText(std::string_view name, std::string &out, size_t capBytes)
{
    if (_closeNext || _open.empty())
        return false;
    const auto *u = reinterpret_cast<const unsigned char *>(_p);
    const size_t textBegin = _at + name.size() + 2;
    if (textBegin >= _size || u[_at] != '<' || u[textBegin - 1] != '>'
        || !detail::sameBytes(_p + _at + 1, name.data(), name.size()))
        return false;
    const size_t end = detail::plainRunEnd(u, textBegin, _size);
    const size_t close = end + 2 + name.size();
    if (close >= _size || u[end] != '<' || u[end + 1] != '/' || u[close] != '>'
        || !detail::sameBytes(_p + end + 2, name.data(), name.size()))
        return false;
    if (out.size() + (end - textBegin) > capBytes) {
        _at = textBegin;
        fail("a text past the cell's limit");
    }
    out.append(_p + textBegin, end - textBegin);
    _at = close + 1;
    _name = name;
    _token = Token::End;
    return true;
}

inline void XmlScan::elementText(std::string &out, size_t capBytes)
{
    if (plainElementText(out)) {
        if (out.size() > capBytes)
            fail("a text past the cell's limit");
        return;
    }
    int depth = 1;
    while (depth > 0) {
        const Token t = next();
        if (t == Token::Start) {
            ++depth;
        } else if (t == Token::End) {
            --depth;
        } else if (t == Token::Text) {
            appendText(out);
            if (out.size() > capBytes)
                fail("a text past the cell's limit");
        }
    }
}

inline void XmlScan::appendText(std::string &out) const
{
    if (_textPlain)
        out.append(_p + _textBegin, _textEnd - _textBegin);
    else
        appendTextSlow(out);
}

} // namespace core
