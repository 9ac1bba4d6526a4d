/*
 * Brings a part's bytes to UTF-8 and does the rarer work of reading them: comments, CDATA
 * sections, references and line ends. References are checked by checkReference as the cursor
 * passes them, so decodeInto can later resolve the same bytes without checking again. The cursor,
 * the open names and the text span are offsets from one base pointer, which lets rebind swap in
 * longer bytes after a restore.
 */
#include "core/sheet/xml_scan.h"

#include "base/error.h"
#include "core/sheet/zip_archive.h"

#include <QStringDecoder>

#include <cstring>

namespace core {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }




bool startsWith(const char *p, size_t left, std::string_view what)
{
    return left >= what.size() && std::memcmp(p, what.data(), what.size()) == 0;
}

// Where `what` first occurs in the `n` bytes at `p`, nullptr when it does not.
const char *findIn(const char *p, size_t n, std::string_view what)
{
    const size_t at = std::string_view(p, n).find(what);
    return at == std::string_view::npos ? nullptr : p + at;
}

// The characters a document may hold.
bool isXmlChar(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)
        || (u >= 0x10000 && u <= 0x10FFFF);
}

// U+00E9 falls in the two-byte range: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9. The value must
// already be a valid code point, as referenceValue sees to.
void appendUtf8(std::string &out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// The code point a reference's body ("amp", "#233", "#xE9") stands for; 0 when it is none the
// document may use.
char32_t referenceValue(std::string_view body)
{
    if (body == "lt")
        return '<';
    if (body == "gt")
        return '>';
    if (body == "amp")
        return '&';
    if (body == "apos")
        return '\'';
    if (body == "quot")
        return '"';
    if (body.size() < 2 || body[0] != '#')
        return 0;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits at most, leading zeros counted, which matches the twelve bytes checkReference
    // looks through: "&#x", eight digits and ";".
    if (digits.empty() || digits.size() > 8)
        return 0;
    char32_t u = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return 0;
        // For "#xE9", 14 becomes 14 * 16 + 9 = 233. Stopping above 0x10FFFF at each digit keeps
        // the value from overflowing.
        u = u * (hex ? 16 : 10) + char32_t(d);
        if (u > 0x10FFFF)
            return 0;
    }
    return isXmlChar(u) ? u : 0;
}

// The encoding a declaration at the start names, "" when none is named.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    // Cutting at "?>" keeps the word "encoding" further down the document from being taken for the
    // declaration's.
    const QByteArray decl = bytes.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype q = decl.indexOf('=', at);
    if (q < 0)
        return {};
    ++q;
    while (q < decl.size() && isSpace(decl[q]))
        ++q;
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl[q], q + 1);
    return close < 0 ? QByteArray() : decl.mid(q + 1, close - q - 1);
}

} // namespace

XmlScan::XmlScan(const QByteArray &bytes, QString part) : _part(std::move(part))
{
    const QByteArray *src = &bytes;
    qsizetype skip = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = dec.decode(bytes.mid(2));
        _owned = text.toUtf8();
        src = &_owned;
    } else if (const QByteArray enc = declaredEncoding(bytes);
               !enc.isEmpty() && enc.compare("UTF-8", Qt::CaseInsensitive) != 0
               && enc.compare("UTF8", Qt::CaseInsensitive) != 0) {
        QStringDecoder dec(enc.constData());
        if (!dec.isValid())
            throw base::DecodeError(workbookReadErrorText(),
                                    QStringLiteral("%1: an unknown encoding %2").arg(_part, QString::fromLatin1(enc)));
        const QString text = dec.decode(bytes);
        _owned = text.toUtf8();
        src = &_owned;
    }
    _skip = skip;
    _p = src->constData() + skip;
    _size = size_t(src->size() - skip);
}

bool XmlScan::settledBy(const QByteArray &head)
{
    // A head that could still grow into a mark or a declaration's start settles nothing.
    for (const std::string_view start :
            {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFF\xFE"),
                    std::string_view("\xFE\xFF"), std::string_view("<?xml")})
        if (size_t(head.size()) < start.size()
                && start.starts_with(std::string_view(head.constData(), size_t(head.size()))))
            return false;
    if (head.startsWith("\xEF\xBB\xBF"))
        return true;
    // UTF-16 has to be decoded whole into the reader's own copy, which rebind cannot extend.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return false;
    // Without its "?>" declaredEncoding would answer with nothing, and a part in another encoding
    // would pass for UTF-8.
    if (head.startsWith("<?xml") && !head.contains("?>"))
        return false;
    const QByteArray enc = declaredEncoding(head);
    return enc.isEmpty() || enc.compare("UTF-8", Qt::CaseInsensitive) == 0
            || enc.compare("UTF8", Qt::CaseInsensitive) == 0;
}

// Offsets such as _at stay good, but _name and the views in _attrs still point into the old bytes,
// so a tag has to be read again before they are used. A reader over its own re-encoded copy would
// be switched to the raw bytes, hence settledBy first.
void XmlScan::rebind(const QByteArray &bytes)
{
    _p = bytes.constData() + _skip;
    _size = size_t(bytes.size() - _skip);
}

// The text span, name and attributes are not kept, so after restore a token has to be read before
// asking for them.
void XmlScan::mark(Mark &m) const
{
    m.at = _at;
    m.open = _open;
    m.token = _token;
    m.closeNext = _closeNext;
    m.rootSeen = _rootSeen;
}

void XmlScan::restore(const Mark &m)
{
    _at = m.at;
    _open = m.open;
    _token = m.token;
    _closeNext = m.closeNext;
    _rootSeen = m.rootSeen;
}

// The position comes from _at, so checkReference, for one, stores its place there before failing.
// It counts from after a byte order mark.
void XmlScan::fail(const char *what) const
{
    throw base::DecodeError(workbookReadErrorText(),
                            QStringLiteral("%1: %2 at byte %3").arg(_part, QLatin1String(what)).arg(_at));
}


// Leaves _token at Done for comments and processing instructions, which next() takes as a sign to
// read on; text on the two sides of a comment therefore arrives as separate Text tokens.
void XmlScan::readMarkup()
{
    const char *p = _p + _at;
    const size_t left = _size - _at;
    if (left < 2)
        fail("the part ends early");
    if (p[1] == '?') {
        const char *end = findIn(p + 2, left - 2, "?>");
        if (!end)
            fail("the part ends early");
        _at = size_t(end - _p) + 2;
        return;
    }
    if (p[1] == '!') {
        if (startsWith(p, left, "<!--")) {
            const char *end = findIn(p + 4, left - 4, "-->");
            if (!end)
                fail("the part ends early");
            _at = size_t(end - _p) + 3;
            return;
        }
        if (startsWith(p, left, "<![CDATA[")) {
            if (_open.empty())
                fail("text outside the root element");
            const char *end = findIn(p + 9, left - 9, "]]>");
            if (!end)
                fail("the part ends early");
            _textBegin = _at + 9;
            _textEnd = size_t(end - _p);
            _textRaw = true;
            _textPlain = std::memchr(_p + _textBegin, '\r', _textEnd - _textBegin) == nullptr;
            for (size_t i = _textBegin; i < _textEnd; ++i) {
                const unsigned char c = static_cast<unsigned char>(_p[i]);
                if (c < 0x20 && !isSpace(char(c)))
                    fail("a character the format does not allow");
            }
            _at = _textEnd + 3;
            _token = Token::Text;
            return;
        }
        if (startsWith(p, left, "<!DOCTYPE"))
            fail("the part declares a DOCTYPE or entities");
        fail("malformed markup");
    }
    fail("malformed markup");
}






// Expects `at` on the '&' and leaves it on the ';', so the caller's own step moves past the
// reference.
void XmlScan::checkReference(size_t &at, size_t end)
{
    const size_t limit = std::min(end, at + 12);
    size_t semi = at + 1;
    while (semi < limit && _p[semi] != ';')
        ++semi;
    if (semi >= limit || referenceValue({_p + at + 1, semi - at - 1}) == 0) {
        _at = at;
        fail("an undeclared entity or a bad character reference");
    }
    at = semi;
}

// Text is copied in runs between the bytes that need work. For "a&amp;b", 'a' is copied when the
// loop reaches 1, '&' is added, the run restarts at 6 and 'b' follows after the loop.
void XmlScan::decodeInto(std::string &out, size_t begin, size_t end, bool attribute) const
{
    size_t run = begin;
    for (size_t i = begin; i < end; ++i) {
        const char c = _p[i];
        if (c != '&' && c != '\r' && !(attribute && (c == '\t' || c == '\n')))
            continue;
        out.append(_p + run, i - run);
        if (c == '&') {
            size_t semi = i + 1;
            // No bound is needed because checkReference found this ';' when the span was read.
            while (_p[semi] != ';')
                ++semi;
            // A resolved character goes out as it is, so "&#10;" in an attribute stays a line feed
            // while one written directly becomes a space.
            appendUtf8(out, referenceValue({_p + i + 1, semi - i - 1}));
            i = semi;
        } else if (c == '\r') {
            // A pair counts as one line end: "a\r\nb" gives "a\nb" in text and "a b" in an
            // attribute.
            if (i + 1 < end && _p[i + 1] == '\n')
                ++i;
            out += attribute ? ' ' : '\n';
        } else {
            out += ' ';
        }
        run = i + 1;
    }
    out.append(_p + run, end - run);
}

// Prefixes are ignored, so of "x:r" and "r" the one written first wins. A missing attribute gives
// a view with null data, an empty one a view of size 0 whose data is not null.
std::string_view XmlScan::attrRaw(std::string_view localName) const
{
    for (const Attr &a : _attrs)
        if (a.name == localName)
            return a.raw;
    return {};
}

std::string XmlScan::value(const Attr &a) const
{
    if (a.plain)
        return std::string(a.raw);
    std::string out;
    // The view is turned back into offsets from _p, which works only while it points into the
    // bytes the reader has now.
    decodeInto(out, size_t(a.raw.data() - _p), size_t(a.raw.data() - _p) + a.raw.size(), true);
    return out;
}




void XmlScan::appendTextSlow(std::string &out) const
{
    if (_textRaw) {
        // A CDATA section holds no references; only its line ends are made one.
        for (size_t i = _textBegin; i < _textEnd; ++i) {
            if (_p[i] != '\r') {
                out += _p[i];
            } else {
                if (i + 1 < _textEnd && _p[i + 1] == '\n')
                    ++i;
                out += '\n';
            }
        }
        return;
    }
    decodeInto(out, _textBegin, _textEnd, false);
}

} // namespace core
