/*
 * Decodes the bytes of an .xlsx archive into a Workbook of typed cells, within the given limits.
 * readWorkbook finds the parts with locateParts, works out a date style per cell format, loads the
 * shared strings and then parses the sheets in workbook order; styles and strings come first
 * because cells refer to both by index through BookContext. Large sheets inflate through a ZipFeed
 * meanwhile, and parseSheet reads bytes still arriving, returning to a mark when it fails before
 * their end. The look-ups by row and column search by halves and need the ascending order
 * parseSheet leaves.
 */
#include "core/sheet/workbook_reader.h"

#include "base/error.h"
#include "core/sheet/xml_scan.h"
#include "core/sheet/zip_feed.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

namespace core {

namespace {

// A refusal raised here carries one general text, with the part and the broken rule in `detail`.
// The exception type matters: parseSheet catches base::DecodeError to read again while bytes are
// still arriving, and it may catch a limit's refusal that way before it finally lets it out.
[[noreturn]] void throwBookRead(const QString &detail)
{
    throw base::DecodeError(workbookReadErrorText(), detail);
}

// One part's XML. A DOCTYPE (and with it every entity declaration) is refused before anything
// of it is expanded; a malformed part is refused too.
class PartXml
{
public:
    PartXml(const QByteArray &bytes, QString part) : _xml(bytes), _part(std::move(part)) {}

    // The next token; false at the end of the document.
    bool next()
    {
        const QXmlStreamReader::TokenType t = _xml.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            throwBookRead(QStringLiteral("%1 declares a DOCTYPE or entities").arg(_part));
        if (t == QXmlStreamReader::Invalid) {
            // Told apart just for the message: a part that breaks off before its first element
            // falls to the test below and is reported in the reader's own words.
            if (_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && _started)
                throwBookRead(QStringLiteral("%1 ends early").arg(_part));
            if (_xml.error() != QXmlStreamReader::NoError)
                throwBookRead(QStringLiteral("%1: %2").arg(_part, _xml.errorString()));
            return false;
        }
        if (t == QXmlStreamReader::StartElement)
            _started = true;
        return t != QXmlStreamReader::EndDocument;
    }
    bool isStart(QStringView name) const { return _xml.isStartElement() && _xml.name() == name; }
    bool isEnd(QStringView name) const { return _xml.isEndElement() && _xml.name() == name; }
    // An absent attribute and an empty one look alike here; callers compare the text or use a
    // fallback number.
    QStringView attr(QStringView name) const
    {
        // Namespaced attributes (r:id) are matched by their qualified name too.
        const QXmlStreamAttributes a = _xml.attributes();
        for (const QXmlStreamAttribute &at : a)
            if (at.name() == name || at.qualifiedName() == name)
                return at.value();
        return {};
    }
    QXmlStreamAttributes attributes() const { return _xml.attributes(); }
    // The text of the current element up to its end, children's text included; capped.
    QString elementText(qint64 cap)
    {
        QString out;
        walkElement(&out, cap);
        return out;
    }
    void skipElement() { walkElement(nullptr, 0); }
    QXmlStreamReader &raw() { return _xml; }
    const QString &part() const { return _part; }

private:
    // To the end of the current element, collecting its text into `text` when given.
    void walkElement(QString *text, qint64 cap)
    {
        // Starts at 1 for the element whose start tag was just read, so this must be called
        // directly after that tag. It ends on the matching end tag, and the caller's next() goes
        // on with what follows it.
        int depth = 1;
        while (depth > 0 && next()) {
            if (_xml.isStartElement()) {
                ++depth;
            } else if (_xml.isEndElement()) {
                --depth;
            } else if (text && _xml.isCharacters()) {
                *text += _xml.text();
                // Checked as each piece is added, so an overlong text stops the reading early
                // instead of being gathered in full first.
                if (text->size() > cap)
                    throwBookRead(QStringLiteral("%1: a text past %2 characters").arg(_part).arg(cap));
            }
        }
    }

    QXmlStreamReader _xml;
    QString _part;
    bool _started = false;
};

// The fallback stands for a missing attribute as well as for a text that is no int.
int readIntAttr(QStringView v, int fallback = 0)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

// Where a relationship's target lives in the archive, relative to the folder of `fromPart`.
QString resolvePartPath(const QString &fromFolder, QStringView target)
{
    QString t = target.toString();
    // A leading slash means the archive's root: "/xl/styles.xml" gives "xl/styles.xml". Otherwise
    // the folder goes in front: "worksheets/sheet1.xml" under "xl" gives
    // "xl/worksheets/sheet1.xml". Archive entries are looked up by this name, hence the cleaning
    // of "." and "..".
    if (t.startsWith(u'/'))
        return QDir::cleanPath(t.mid(1));
    return QDir::cleanPath(fromFolder + u'/' + t);
}

enum class DateStyle { None, Date, DateTime, Time };

// Built-in formats are known by number alone, with no code in the style sheet to look at. Ids from
// 164 on give None here and get their style from customDateStyle through readWorkbook.
DateStyle builtinDateStyle(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateStyle::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
        return DateStyle::Time;
    if (id == 22)
        return DateStyle::DateTime;
    return DateStyle::None;
}

// What a custom format code shows: its quoted texts, escapes, colours and conditions are not
// date letters.
DateStyle customDateStyle(const QString &code)
{
    // One pass over the code notes whether date and time letters occur. "dd/mm/yyyy hh:mm" sets
    // both and gives DateTime. "hh:mm" gives Time, because the hour before it keeps "m" from
    // counting as a month. "#,##0" sets neither, and its cells stay numbers.
    bool date = false;
    bool time = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inQuote) {
            inQuote = c != u'"';
            continue;
        }
        if (c == u'"') {
            inQuote = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after these signs is not a format letter of its own, so it is stepped
            // over: the d in "\d" does not make a date.
            ++i;
        } else if (c == u'[') {
            // A bracket counts as time just for hours, minutes or seconds, as in "[h]:mm"; others,
            // such as "[Red]", are skipped whole so that their letters do not count. An unclosed
            // bracket ends the scan.
            const qsizetype end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" || inner == u"s" || inner == u"ss")
                time = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == u';') {
            break; // the first section decides
        } else {
            const QChar l = c.toLower();
            if (l == u'y' || l == u'd')
                date = true;
            else if (l == u'h' || l == u's')
                time = true;
            else if (l == u'm')
                date = date || !time; // "m" after "h" is minutes
        }
    }
    if (date && time)
        return DateStyle::DateTime;
    if (date)
        return DateStyle::Date;
    if (time)
        return DateStyle::Time;
    return DateStyle::None;
}

SheetStyles parseStyles(const QByteArray &bytes, const QString &part)
{
    SheetStyles s;
    PartXml xml(bytes, part);
    // Cell formats name fonts and fills by position, and cells name formats the same way. The
    // section keeps the <font>, <fill> and <xf> elements of other lists, such as dxfs and
    // cellStyleXfs, from being added and shifting those positions.
    enum class Section { None, Fonts, Fills, CellXfs, Other } section = Section::None;
    while (xml.next()) {
        if (xml.raw().isStartElement()) {
            const QStringView n = xml.raw().name();
            if (n == u"numFmt") {
                // A declaration without a readable id gets -1, which readWorkbook refuses like
                // other ids below 164.
                s.numFmts.emplace_back(readIntAttr(xml.attr(u"numFmtId"), -1), xml.attr(u"formatCode").toString());
            } else if (n == u"fonts") {
                section = Section::Fonts;
            } else if (n == u"fills") {
                section = Section::Fills;
            } else if (n == u"cellXfs") {
                section = Section::CellXfs;
            } else if (n == u"cellStyleXfs" || n == u"dxfs" || n == u"cellStyles" || n == u"borders") {
                section = Section::Other;
            } else if (section == Section::Fonts && n == u"font") {
                s.fonts.emplace_back();
            } else if (section == Section::Fonts && !s.fonts.empty()) {
                SheetStyles::Font &f = s.fonts.back();
                // The bare tag means on: without `val` the text is empty, which is neither "0" nor
                // "false". An explicit val="0" turns it off.
                if (n == u"b")
                    f.bold = xml.attr(u"val") != u"0" && xml.attr(u"val") != u"false";
                else if (n == u"i")
                    f.italic = xml.attr(u"val") != u"0" && xml.attr(u"val") != u"false";
                else if (n == u"sz")
                    f.size = xml.attr(u"val").toDouble();
                else if (n == u"color")
                    f.argb = xml.attr(u"rgb").toString();
            } else if (section == Section::Fills && n == u"fill") {
                s.fills.emplace_back();
            } else if (section == Section::Fills && n == u"fgColor" && !s.fills.empty()) {
                s.fills.back() = xml.attr(u"rgb").toString();
            } else if (section == Section::CellXfs && n == u"xf") {
                // Added even when its attributes are missing, each id then being 0, because the
                // position in this list is the number a cell's `s` attribute gives.
                SheetStyles::Xf xf;
                xf.numFmtId = readIntAttr(xml.attr(u"numFmtId"));
                xf.fontId = readIntAttr(xml.attr(u"fontId"));
                xf.fillId = readIntAttr(xml.attr(u"fillId"));
                s.cellXfs.push_back(xf);
            } else if (section == Section::CellXfs && n == u"alignment" && !s.cellXfs.empty()) {
                s.cellXfs.back().horizontal = xml.attr(u"horizontal").toString();
            }
        } else if (xml.raw().isEndElement()) {
            const QStringView n = xml.raw().name();
            if (n == u"fonts" || n == u"fills" || n == u"cellXfs" || n == u"cellStyleXfs" || n == u"dxfs"
                || n == u"cellStyles" || n == u"borders")
                section = Section::None;
        }
        // Tested after each token, so these lists stop growing right past the bound instead of
        // being measured at the end.
        if (s.cellXfs.size() > 100'000 || s.fonts.size() > 100'000 || s.fills.size() > 100'000)
            throwBookRead(QStringLiteral("%1 holds too many styles").arg(part));
    }
    return s;
}

// A cell text's length as the format counts it (UTF-16 units), checked against the cap only
// when its bytes could pass it.
void checkCellLength(const XmlScan &xml, std::string_view text, qint64 cap)
{
    // A UTF-8 text has at least as many bytes as UTF-16 units, so a byte count within the cap
    // settles it. Otherwise lead bytes are counted, those from 0xF0 on as two units, a surrogate
    // pair. 12,000 Lao letters are 36,000 bytes but 12,000 units.
    if (qint64(text.size()) <= cap)
        return;
    qint64 units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    if (units > cap)
        xml.fail("a text past the cell's limit");
}

// Bytes enough for any text of `cap` UTF-16 units, and a little over.
size_t capBytesOf(qint64 cap) { return size_t(std::max<qint64>(cap, 0)) * 3 + 4; }

// The text of the <t> runs of the current element (an <si> or an <is>), phonetic runs left out.
void runText(XmlScan &xml, std::string &out, qint64 cap)
{
    // Tries for a plain leading <t> in one step; its result is not needed, since the loop reads on
    // from wherever this leaves the scan, up to the end of the element.
    xml.plainChildText("t", out, capBytesOf(cap));
    // Wrappers such as <r> raise the depth, so the <t> inside them is still gathered. elementText
    // and skipElement read their own end tags and therefore leave the depth as it is.
    int depth = 1;
    while (depth > 0) {
        const XmlScan::Token t = xml.next();
        if (t == XmlScan::Token::Start) {
            if (xml.name() == "rPh")
                xml.skipElement();
            else if (xml.name() == "t")
                xml.elementText(out, capBytesOf(cap));
            else
                ++depth;
        } else if (t == XmlScan::Token::End) {
            --depth;
        }
    }
    checkCellLength(xml, out, cap);
}

// `poll` is called now and then, to end the reading (by throwing) when other work has failed.
std::vector<QString> parseSharedStrings(const QByteArray &bytes, const QString &part,
        const WorkbookLimits &lim, const std::function<void()> &poll)
{
    std::vector<QString> strings;
    XmlScan xml(bytes, part);
    qint64 chars = 0;
    std::string text;
    const size_t capBytes = capBytesOf(lim.maxCellChars);
    for (;;) {
        // Most strings are read whole at once; the others token by token.
        text.clear();
        const bool plain = xml.plainTextElement("si", "t", text, capBytes);
        if (!plain) {
            const XmlScan::Token t = xml.next();
            if (t == XmlScan::Token::Done)
                break;
            if (t != XmlScan::Token::Start || xml.name() != "si")
                continue;
        }
        // Tested before the string is read, so the list holds at most the limit.
        if (qint64(strings.size()) >= lim.maxSharedStrings)
            throwBookRead(QStringLiteral("more than %1 shared strings").arg(lim.maxSharedStrings));
        if (poll && strings.size() % 4096 == 0)
            poll();
        // Rich runs (<r><t>) join; phonetic runs (<rPh>) are not part of the value.
        if (plain)
            checkCellLength(xml, text, lim.maxCellChars);
        else
            runText(xml, text, lim.maxCellChars);
        QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (s.size() > lim.maxCellChars)
            throwBookRead(QStringLiteral("a shared string past %1 characters").arg(lim.maxCellChars));
        // The sum over the whole part is bounded as well: strings that each keep within the cell's
        // cap could still add up to far more memory.
        chars += s.size();
        if (chars > lim.maxSharedChars)
            throwBookRead(QStringLiteral("shared strings past %1 characters").arg(lim.maxSharedChars));
        // Empty strings are kept too. Cells point at strings by position, and leaving one out
        // would shift the index of those after it.
        strings.push_back(std::move(s));
    }
    return strings;
}

// A serial day number of the workbook's date system to a date and a time of day; nullopt out
// of the calendar the format knows (up to 9999-12-31).
std::optional<std::pair<QDate, qint64>> fromSerial(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return std::nullopt;
    double whole = std::floor(serial);
    // Rounding can reach a full day: 45000.9999999999 gives 86,400,000 ms, which is no time of
    // day, so it is carried over and becomes 0:00 of day 45001.
    qint64 ms = qint64(std::llround((serial - whole) * 86'400'000.0));
    if (ms >= 86'400'000) {
        whole += 1;
        ms -= 86'400'000;
    }
    QDate day;
    // With the 1904 system day 0 is 1904-01-01. In the other one day 1 is 1900-01-01 and day 59 is
    // 1900-02-28; day 60 is read as 1900-02-28 too, and day 61 is 1900-03-01, where the later base
    // date takes over.
    if (date1904)
        day = QDate(1904, 1, 1).addDays(qint64(whole));
    else if (whole < 61) // the format's day 60 is 1900-02-29, which never was
        day = QDate(1899, 12, 31).addDays(qint64(whole) - (whole == 60 ? 1 : 0));
    else
        day = QDate(1899, 12, 30).addDays(qint64(whole));
    return std::make_pair(day, ms);
}

// What parseSheet needs from the rest of the book. The pointers are borrowed from readWorkbook's
// arguments and locals, which must outlive the parsing.
struct BookContext
{
    const WorkbookLimits *limits = nullptr;
    ZipFeed *feed = nullptr; // inflating sheets meanwhile, when one does
    const std::vector<QString> *shared = nullptr;
    std::vector<DateStyle> xfDates; // by cell format index
    bool date1904 = false;
    // Runs on from sheet to sheet, so maxCells bounds the rows and cells of the whole book
    // together.
    qint64 cells = 0;
};

std::string_view trimAscii(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<qint64> wholeNumberTrimmed(std::string_view s)
{
    s = trimAscii(s);
    // from_chars takes no leading "+", so it is cut off here. In "+-5" it stays, which makes the
    // text fail instead of reading as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
    qint64 n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The number must reach the end of the text, so "12a" is refused, and a value past 64 bits
    // comes back as an error code.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return n;
}

// A whole number written in full (an optional sign, digits); nullopt otherwise or past 64 bits.
inline std::optional<qint64> wholeNumber(std::string_view s)
{
    // Indexes, row numbers and most values: a few digits, nothing around them.
    if (!s.empty() && s.size() <= 18) {
        // Eighteen digits stay below 2^63, so a text of digits needs no range check here. A sign
        // or white space sends the text to wholeNumberTrimmed.
        qint64 n = 0;
        bool digits = true;
        for (const char c : s) {
            digits = digits && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        if (digits)
            return n;
    }
    return wholeNumberTrimmed(s);
}

std::optional<double> realNumber(std::string_view s)
{
    s = trimAscii(s);
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
    // from_chars reads "inf" and "nan" as well, which is why the callers test isfinite on the
    // result.
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return d;
}

// Chooses the kind from the written form and the cell format. "15" without a date style is an
// Integer, "15.0" and "1e3" are Numbers. 45000.5 is 2023-03-15 12:00 under a date-time style, the
// day alone under a date style and 12:00 under a time style. False means the cell has no usable
// value and is to be dropped.
bool numberCell(std::string_view raw, int style, const BookContext &ctx, CellValue &v)
{
    raw = trimAscii(raw);
    if (raw.empty())
        return false;
    // (find_first_of would call memchr once for every byte of the number)
    bool plain = true;
    for (const char c : raw)
        plain = plain && c != '.' && c != 'e' && c != 'E';
    const DateStyle ds = style >= 0 && size_t(style) < ctx.xfDates.size() ? ctx.xfDates[size_t(style)] : DateStyle::None;
    // A whole number past 64 bits fails here and goes on as a double, losing digits but not the
    // cell.
    if (plain && ds == DateStyle::None) {
        if (const auto n = wholeNumber(raw)) {
            v.kind = CellValue::Kind::Integer;
            v.integer = *n;
            return true;
        }
    }
    const std::optional<double> real = realNumber(raw);
    if (!real || !std::isfinite(*real))
        return false;
    const double d = *real;
    // A serial outside the calendar, such as -1, falls through and is kept as a plain number
    // despite its date format.
    if (ds != DateStyle::None) {
        if (const auto when = fromSerial(d, ctx.date1904)) {
            if (ds == DateStyle::Date) {
                v.kind = CellValue::Kind::Date;
                v.date = when->first;
            } else if (ds == DateStyle::Time) {
                v.kind = CellValue::Kind::Time;
                v.time = QTime::fromMSecsSinceStartOfDay(int(when->second));
            } else {
                v.kind = CellValue::Kind::DateTime;
                v.date = when->first;
                v.time = QTime::fromMSecsSinceStartOfDay(int(when->second));
            }
            return true;
        }
    }
    v.kind = CellValue::Kind::Number;
    v.number = d;
    return true;
}


bool isoDateCell(const QString &raw, CellValue &v)
{
    const QString t = raw.trimmed();
    // Up to ten characters is a date alone, as in "2024-03-05"; anything longer must have a time
    // as well.
    if (t.size() <= 10) {
        v.date = QDate::fromString(t, Qt::ISODate);
        if (!v.date.isValid())
            return false;
        v.kind = CellValue::Kind::Date;
        return true;
    }
    // Brought to UTC before it is split, so an offset can move the day: 2024-03-05T23:30:00-02:00
    // is stored as 2024-03-06, 01:30.
    const QDateTime when = QDateTime::fromString(t, Qt::ISODateWithMs).toUTC();
    if (!when.isValid())
        return false;
    v.date = when.date();
    v.time = when.time();
    v.kind = CellValue::Kind::DateTime;
    return true;
}

// An attribute's text: as written when nothing in it needs resolving, else resolved into `scratch`.
inline std::string_view attrText(const XmlScan &xml, const XmlScan::Attr &a, std::string &scratch)
{
    // The view points either into the part's bytes or into `scratch`, so it holds until the bytes
    // move or `scratch` is used for another attribute.
    if (a.plain)
        return a.raw;
    scratch = xml.value(a);
    return scratch;
}

// Letters are read in base 26 with A as 1, then digits. "AB12" gives 1 * 26 + 2 = 28, so column 27
// counted from 0, and row 12 counted from 1. Both bounds are tested inside the loops, so a long
// text is refused before the sums can overflow. Letters alone, digits alone and row 0 are refused.
std::optional<std::pair<int, qint64>> parseCellRefBytes(std::string_view ref)
{
    size_t i = 0;
    qint64 column = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        // Clearing bit 0x20 turns a lower-case ASCII letter into its capital, so "ab12" gives the
        // same cell as "AB12".
        column = column * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (column > 16'384)
            return std::nullopt;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return std::nullopt;
    qint64 row = 0;
    for (size_t j = i; j < ref.size(); ++j) {
        if (ref[j] < '0' || ref[j] > '9')
            return std::nullopt;
        row = row * 10 + (ref[j] - '0');
        if (row > 1'048'576)
            return std::nullopt;
    }
    if (row < 1)
        return std::nullopt;
    return std::make_pair(int(column - 1), row);
}

QString qText(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A sheet's bytes as parseSheet reads them: all of them, or those a feed has handed over so far.
struct SheetBytes
{
    QByteArray bytes;
    ZipFeed *feed = nullptr; // with the entry's number in it, while `bytes` are not all
    size_t entry = 0;
    bool complete = true;
    // How many unread bytes parseSheet wants before it starts on another token while more are to
    // come.
    size_t runway = 0;

    // What the feed has handed over, and more while fewer than `atLeast` bytes are here.
    void takeUpTo(qsizetype atLeast)
    {
        // Ends with enough bytes or with the entry complete, whichever comes first, so callers
        // look at `complete` and cannot count on `atLeast`.
        complete = feed->take(entry, bytes, false);
        while (!complete && bytes.size() < atLeast)
            complete = feed->take(entry, bytes, true);
    }
};

// Fills `sheet` from one worksheet part: rows and cells are appended as they come, and put in
// order at the end when they did not come that way. Needs ctx.limits and ctx.shared set and
// ctx.xfDates filled. On partial bytes the state of the reading is saved between tokens, and a
// failure goes back there.
void parseSheet(SheetBytes &in, Sheet &sheet, BookContext &ctx)
{
    const WorkbookLimits &lim = *ctx.limits;
    XmlScan xml(in.bytes, sheet.part);
    xml.setPartial(!in.complete);
    // The number for a row that states none, one past the row before; nextColumn does the same for
    // cells without a reference.
    qint64 nextRow = 1;
    SheetRow *row = nullptr;
    int nextColumn = 0;
    bool sorted = true;
    std::string scratch;
    // Kept apart from `scratch`, because the type's text is still needed after the reference and
    // style attributes have been resolved into the other buffer.
    std::string typeScratch;
    std::string value;
    std::string inlineText;
    XmlScan::PlainCell plainCell;
    const size_t cellCapBytes = capBytesOf(lim.maxCellChars);
    // While the bytes are still arriving, what was read up to their end goes back to the last
    // mark and is read again over more of them; the reading is the same as over all at once.
    struct Mark
    {
        XmlScan::Mark scan;
        size_t rows = 0;
        size_t rowCells = 0;
        bool inRow = false;
        qint64 nextRow = 1;
        int nextColumn = 0;
        bool sorted = true;
        qint64 cells = 0;
        int width = 0;
        qint64 lastRowNo = 0;
    } mark;
    // Saves sizes and counters, not contents. That is enough because rows and cells are just
    // appended during the reading, so going back means cutting the vectors. A new variable the
    // loop carries from token to token must be added to Mark, here and in backToMark, or it is
    // counted twice after a return.
    const auto markHere = [&] {
        xml.mark(mark.scan);
        mark.rows = sheet.rows.size();
        mark.inRow = row != nullptr;
        mark.rowCells = row ? row->cells.size() : 0;
        mark.nextRow = nextRow;
        mark.nextColumn = nextColumn;
        mark.sorted = sorted;
        mark.cells = ctx.cells;
        mark.width = sheet.width;
        mark.lastRowNo = sheet.lastRowNo;
    };
    const auto backToMark = [&] {
        xml.restore(mark.scan);
        sheet.rows.erase(sheet.rows.begin() + qsizetype(mark.rows), sheet.rows.end());
        // `row` points into sheet.rows, whose storage may have moved since the mark, so it is
        // found again: the open row is the last of those kept.
        row = mark.inRow ? &sheet.rows.back() : nullptr;
        if (row)
            row->cells.erase(row->cells.begin() + qsizetype(mark.rowCells), row->cells.end());
        nextRow = mark.nextRow;
        nextColumn = mark.nextColumn;
        sorted = mark.sorted;
        ctx.cells = mark.cells;
        sheet.width = mark.width;
        sheet.lastRowNo = mark.lastRowNo;
    };
    // The catch below goes back to a mark, and the reading may fail before the loop has set one of
    // its own.
    if (!in.complete)
        markHere();
    for (;;) {
        try {
            for (;;) {
                // Topped up before the unread bytes run short, so that most tokens lie whole in
                // the buffer and the costlier way through the catch stays rare. The new bytes may
                // lie elsewhere in memory, so the scanner is rebound before the new mark is set.
                if (!in.complete && xml.unread() < in.runway) {
                    // Between tokens: a place to come back to.
                    in.takeUpTo(in.bytes.size() + qsizetype(in.runway - xml.unread()));
                    xml.rebind(in.bytes);
                    xml.setPartial(!in.complete);
                    markHere();
                }
                // Most cells are read whole at once; the others token by token.
                const bool plain = row && xml.plainCell(plainCell, cellCapBytes);
                std::string_view n = "c";
                if (!plain) {
                    const XmlScan::Token t = xml.next();
                    // What follows the cell data in the part is not parsed. With a fed sheet,
                    // bytes may then still be outstanding, which readWorkbook settles through
                    // finish().
                    if (t == XmlScan::Token::Done
                            || (t == XmlScan::Token::End && xml.name() == "sheetData"))
                        break;
                    if (t != XmlScan::Token::Start)
                        continue;
                    n = xml.name();
                }
                if (n == "row") {
                    std::optional<qint64> no;
                    for (const XmlScan::Attr &a : xml.attrs())
                        if (a.name == "r")
                            no = wholeNumber(attrText(xml, a, scratch));
                    // A missing, unreadable or out-of-range number falls back to the running one.
                    // That one can pass the last row itself, after row 1,048,576, hence the test
                    // that follows.
                    const qint64 rowNo = no && *no >= 1 && *no <= 1'048'576 ? *no : nextRow;
                    if (rowNo > 1'048'576)
                        throwBookRead(
                                QStringLiteral("%1: a row past the format's last").arg(sheet.part));
                    // A stored row costs like a cell: empty rows cannot pile up unbounded.
                    if (++ctx.cells > lim.maxCells)
                        throwBookRead(
                                QStringLiteral("more than %1 cells and rows").arg(lim.maxCells));
                    // An equal number counts as unsorted as well, so that two stored rows with one
                    // number go through the merge below.
                    if (!sheet.rows.empty() && rowNo <= sheet.rows.back().rowNo)
                        sorted = false;
                    const size_t widthBefore = row ? row->cells.size() : 0;
                    sheet.rows.push_back(SheetRow{rowNo, {}});
                    row = &sheet.rows.back();
                    row->cells.reserve(widthBefore); // rows of a sheet tend to be alike
                    nextRow = rowNo + 1;
                    nextColumn = 0;
                    sheet.lastRowNo = std::max(sheet.lastRowNo, rowNo);
                } else if (n == "c" && row) {
                    int column = nextColumn;
                    int style = 0;
                    bool styled = false;
                    bool badRef = false;
                    std::string_view type; // into the part's bytes or `typeScratch`
                    // A reference that cannot be read drops the cell, but its place in the row is
                    // still used up: the next cell without a reference goes one column further.
                    const auto takeRef = [&](std::string_view r) {
                        // a cell naming another row stays in this one
                        if (const auto ref = parseCellRefBytes(r))
                            column = ref->first;
                        else
                            badRef = true;
                    };
                    // A style that is no int becomes 0, the first cell format. `styled` is set
                    // just for a positive index, so a cell with s="0" looks like one without the
                    // attribute.
                    const auto takeStyle = [&](std::string_view v) {
                        const auto s = wholeNumber(v);
                        style = s && *s >= INT_MIN && *s <= INT_MAX ? int(*s) : 0;
                        styled = style > 0;
                    };
                    bool formula = false;
                    bool hasValue = false;
                    std::string_view v; // the value's text: into the part's bytes or `value`
                    if (plain) {
                        // A null pointer marks an attribute the cell does not have. One that is
                        // present but empty still goes to takeRef and makes the reference bad.
                        if (plainCell.r.data())
                            takeRef(plainCell.r);
                        if (plainCell.s.data())
                            takeStyle(plainCell.s);
                        type = plainCell.t;
                        nextColumn = column + 1;
                        if (plainCell.hasValue) {
                            checkCellLength(xml, plainCell.value, lim.maxCellChars);
                            hasValue = true;
                            v = plainCell.value;
                        }
                    } else {
                        for (const XmlScan::Attr &a : xml.attrs()) {
                            if (a.name == "r")
                                takeRef(attrText(xml, a, scratch));
                            else if (a.name == "t")
                                type = attrText(xml, a, typeScratch);
                            else if (a.name == "s")
                                takeStyle(attrText(xml, a, scratch));
                        }
                        nextColumn = column + 1;
                        value.clear();
                        inlineText.clear();
                        int depth = 1;
                        // Short way for a cell that starts with <v>. When the end tag follows at
                        // once the cell is finished; otherwise the loop reads the remaining
                        // children.
                        if (xml.plainChildText("v", value, cellCapBytes)) {
                            checkCellLength(xml, value, lim.maxCellChars);
                            hasValue = true;
                            if (xml.endAsWritten())
                                depth = 0; // the cell's end, read
                        }
                        while (depth > 0) {
                            const XmlScan::Token ct = xml.next();
                            if (ct == XmlScan::Token::Start) {
                                const std::string_view cn = xml.name();
                                if (cn == "v") {
                                    // A second <v> replaces the first instead of adding to it.
                                    value.clear();
                                    xml.elementText(value, capBytesOf(lim.maxCellChars));
                                    checkCellLength(xml, value, lim.maxCellChars);
                                    hasValue = true;
                                } else if (cn == "f") {
                                    // The formula's own text is skipped; just the fact that there
                                    // is one is kept, along with the value stored beside it.
                                    formula = true;
                                    xml.skipElement();
                                } else if (cn == "is") {
                                    runText(xml, inlineText, lim.maxCellChars);
                                    hasValue = true;
                                } else {
                                    xml.skipElement();
                                }
                            } else if (ct == XmlScan::Token::End) {
                                --depth;
                            }
                        }
                        v = value;
                    }
                    // Cells that carry a format alone, or a formula without a stored value, end
                    // here and leave no trace in the row.
                    if (badRef || !hasValue)
                        continue;
                    // The cell is made in its row's place and taken back when it holds no value.
                    row->cells.emplace_back();
                    SheetCell &slot = row->cells.back();
                    slot.column = column;
                    CellValue &cell = slot.value;
                    bool have = false;
                    if (type == "s") {
                        // An index outside the list leaves `have` false, so the cell is dropped
                        // and the rest of the sheet is still read.
                        const auto idx = wholeNumber(v);
                        if (idx && *idx >= 0 && *idx < qint64(ctx.shared->size())) {
                            // a copy moved in: shared by reference count, without QString's
                            // out-of-line copy assignment
                            cell.text = QString((*ctx.shared)[size_t(*idx)]);
                            have = true;
                        }
                    } else if (type == "inlineStr") {
                        // The text branches set no kind, so they rely on the kind a new CellValue
                        // starts with.
                        cell.text = qText(inlineText);
                        have = true;
                    } else if (type == "str") {
                        cell.text = qText(v);
                        have = true;
                    } else if (type == "b") {
                        const std::string_view t = trimAscii(v);
                        if (t == "1" || t == "0" || t == "true" || t == "false") {
                            cell.kind = CellValue::Kind::Boolean;
                            cell.boolean = t == "1" || t == "true";
                            have = true;
                        }
                    } else if (type == "e") {
                        // an error value reads as no value
                    } else if (type == "d") {
                        have = isoDateCell(qText(v), cell);
                    } else {
                        have = numberCell(v, style, ctx, cell);
                    }
                    // A formula cell wraps the value just read. With a stored 15 it gets
                    // cachedNumber, number 15 and the text "15", from which cellText writes a
                    // whole number. Under a date format the raw serial is kept, not the date. An
                    // error result leaves an empty text, yet the cell stays.
                    if (formula) {
                        CellValue f;
                        f.kind = CellValue::Kind::Formula;
                        if (have && cell.kind == CellValue::Kind::Text) {
                            f.text = cell.text;
                        } else if (have && cell.kind == CellValue::Kind::Boolean) {
                            f.text =
                                    cell.boolean ? QStringLiteral("true") : QStringLiteral("false");
                        } else if (type.empty() || type == "n") {
                            const auto d = realNumber(v);
                            f.cachedNumber = d && std::isfinite(*d);
                            f.number = f.cachedNumber ? *d : 0;
                            f.text = f.cachedNumber ? qText(trimAscii(v)) : QString();
                        }
                        cell = std::move(f);
                        have = true;
                    }
                    if (!have) {
                        row->cells.pop_back();
                        continue;
                    }
                    // Counted once the cell is known to stay, so dropped cells do not use up the
                    // limit.
                    if (++ctx.cells > lim.maxCells)
                        throwBookRead(QStringLiteral("more than %1 cells").arg(lim.maxCells));
                    cell.styled = styled;
                    cell.styleIndex = style;
                    // As with rows, an equal column counts as out of order, so that the clean-up
                    // below removes the double.
                    if (row->cells.size() > 1 && column <= row->cells[row->cells.size() - 2].column)
                        sorted = false;
                    sheet.width = std::max(sheet.width, column + 1);
                }
            }
            break;
        } catch (const base::DecodeError &) {
            // With the whole part at hand the error is real. Before that it may come merely from
            // the bytes breaking off inside a token, so it is swallowed and the stretch is read
            // again.
            if (in.complete)
                throw;
            // Read again from the mark over at least twice what lay beyond it (the bytes may move).
            const qsizetype beyond = qsizetype(std::max(xml.bytesAfter(mark.scan), in.runway));
            in.takeUpTo(in.bytes.size() + beyond);
            xml.rebind(in.bytes);
            xml.setPartial(!in.complete);
            // Comes after the rebind, since the scanner's saved place is to be taken up in the new
            // bytes.
            backToMark();
        }
    }
    if (!sorted) {
        // Out-of-order rows and cells are put in order; of two with one address the later wins.
        std::stable_sort(sheet.rows.begin(), sheet.rows.end(),
                         [](const SheetRow &a, const SheetRow &b) { return a.rowNo < b.rowNo; });
        std::vector<SheetRow> merged;
        for (SheetRow &rw : sheet.rows) {
            // Rows with one number are joined with their cells in reading order. The stable sort
            // by column keeps that order among equals, so the last one written replaces the
            // others: B5 stored as "a" and later as "b" ends up as "b".
            if (!merged.empty() && merged.back().rowNo == rw.rowNo) {
                for (SheetCell &c : rw.cells)
                    merged.back().cells.push_back(std::move(c));
            } else {
                merged.push_back(std::move(rw));
            }
        }
        for (SheetRow &rw : merged) {
            std::stable_sort(rw.cells.begin(), rw.cells.end(),
                             [](const SheetCell &a, const SheetCell &b) { return a.column < b.column; });
            std::vector<SheetCell> unique;
            for (SheetCell &c : rw.cells) {
                if (!unique.empty() && unique.back().column == c.column)
                    unique.back() = std::move(c);
                else
                    unique.push_back(std::move(c));
            }
            rw.cells = std::move(unique);
        }
        sheet.rows = std::move(merged);
    }
}

struct BookParts
{
    struct SheetRef
    {
        QString name;
        QString part;
    };
    std::vector<SheetRef> sheets;
    QString sharedStrings;
    QString styles;
    bool date1904 = false;
};

// The relationships are read before the workbook part, because its sheets name their parts by
// relationship id. The fallback names are guesses that may not be in the archive, so readWorkbook
// tests for the parts before it reads them.
BookParts locateParts(ZipReader &zip, const WorkbookLimits &lim)
{
    BookParts parts;
    const QString bookPart = QStringLiteral("xl/workbook.xml");
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    QHash<QString, QString> targets;
    if (zip.contains(relsPart)) {
        PartXml rels(zip.read(relsPart), relsPart);
        while (rels.next()) {
            if (!rels.isStart(u"Relationship"))
                continue;
            const QString id = rels.attr(u"Id").toString();
            const QStringView type = rels.attr(u"Type");
            const QString target = resolvePartPath(QStringLiteral("xl"), rels.attr(u"Target"));
            targets.insert(id, target);
            // Just the end of the type is compared, so the namespace in front of it does not
            // matter.
            if (type.endsWith(u"/sharedStrings"))
                parts.sharedStrings = target;
            else if (type.endsWith(u"/styles"))
                parts.styles = target;
        }
    }
    if (parts.sharedStrings.isEmpty())
        parts.sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    if (parts.styles.isEmpty())
        parts.styles = QStringLiteral("xl/styles.xml");
    PartXml book(zip.read(bookPart), bookPart);
    int index = 0;
    while (book.next()) {
        if (book.isStart(u"workbookPr")) {
            const QStringView v = book.attr(u"date1904");
            parts.date1904 = v == u"1" || v == u"true";
        } else if (book.isStart(u"sheet")) {
            // Counts from 1 for the fallback name: the third sheet without a known target is
            // looked for as xl/worksheets/sheet3.xml.
            ++index;
            if (qint64(parts.sheets.size()) >= lim.maxSheets)
                throwBookRead(QStringLiteral("more than %1 sheets").arg(lim.maxSheets));
            const QString rid = book.attr(u"r:id").toString();
            QString part = targets.value(rid);
            if (part.isEmpty())
                part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(index);
            parts.sheets.push_back({book.attr(u"name").toString(), part});
        }
    }
    return parts;
}

} // namespace

const CellValue *SheetRow::at(int column) const
{
    // Binary search, so the cells must be in ascending order with one per column. The pointer goes
    // into the row and ends with any change to its cells.
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const SheetCell &c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? &it->value : nullptr;
}

const SheetRow *Sheet::row(qint64 rowNo) const
{
    // Searches by the stored row number, not by position: rows without an entry in the sheet give
    // nullptr.
    const auto it = std::lower_bound(rows.begin(), rows.end(), rowNo,
                                     [](const SheetRow &r, qint64 no) { return r.rowNo < no; });
    return it != rows.end() && it->rowNo == rowNo ? &*it : nullptr;
}

const Sheet *Workbook::sheet(const QString &name) const
{
    // The name must match exactly, case included; of two sheets with one name the first is
    // returned.
    for (const Sheet &s : sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::optional<std::pair<int, qint64>> parseCellRef(QStringView ref)
{
    // Refused before the conversion, so that parseCellRefBytes gets one ASCII byte for each
    // character.
    for (const QChar c : ref)
        if (c.unicode() >= 128)
            return std::nullopt;
    const QByteArray latin = ref.toLatin1();
    return parseCellRefBytes({latin.constData(), size_t(latin.size())});
}

SheetReading SheetReading::forThisMachine()
{
    SheetReading r;
    // With one processor, or when the number is unknown and given as 0, the threshold is set out
    // of reach, so that sheets are inflated one after the other on the calling thread.
    if (std::thread::hardware_concurrency() < 2)
        r.concurrentFromBytes = std::numeric_limits<qint64>::max();
    return r;
}

Workbook readWorkbook(const QByteArray &bytes, const WorkbookLimits &limits)
{
    // Worked out at the first call and shared by later ones.
    static const SheetReading reading = SheetReading::forThisMachine();
    return readWorkbook(bytes, limits, reading);
}

Workbook readWorkbook(
        const QByteArray &bytes, const WorkbookLimits &limits, const SheetReading &reading)
{
    ZipReader zip(bytes, limits.zip);
    const BookParts parts = locateParts(zip, limits);
    // The large sheets inflate on a thread of their own from here on, while this one reads the
    // styles, the shared strings and the sheets before them.
    std::vector<QString> fedParts;
    // For each sheet its position in fedParts, which is also its entry number in the feed; -1 for
    // a sheet read whole from the archive.
    std::vector<qsizetype> fedAs(parts.sheets.size(), -1);
    std::vector<qint64> reserveFor(parts.sheets.size(), 0);
    for (size_t i = 0; i < parts.sheets.size(); ++i) {
        for (const ZipReader::Entry &e : zip.entries()) {
            if (e.name != parts.sheets[i].part)
                continue;
            if (e.size >= reading.concurrentFromBytes) {
                fedAs[i] = qsizetype(fedParts.size());
                fedParts.push_back(e.name);
                // The size an entry declares is just a hint for the buffer. It is cut to what the
                // zip limits would let through and to 64 MiB, so an entry declaring 2 GB reserves
                // 64 MiB at most; a larger sheet makes the buffer grow.
                const qint64 entryCap = std::min(limits.zip.maxEntryBytes,
                        std::max(limits.zip.ratioFloorBytes, e.storedSize * limits.zip.maxRatio));
                reserveFor[i] = std::clamp<qint64>(e.size, 0, std::min<qint64>(entryCap, 64 << 20));
            }
            break;
        }
    }
    std::optional<ZipFeed> feed;
    if (!fedParts.empty()) {
        try {
            feed.emplace(
                    zip, fedParts, ZipFeed::Tuning{reading.pieceBytes, reading.maxWaitingBytes});
        } catch (const std::system_error &) {
            std::fill(fedAs.begin(), fedAs.end(), -1); // no thread to be had: one after the other
        }
    }
    Workbook book;
    book.date1904 = parts.date1904;
    BookContext ctx;
    ctx.limits = &limits;
    ctx.date1904 = parts.date1904;
    ctx.feed = feed ? &*feed : nullptr;
    if (zip.contains(parts.styles)) {
        const SheetStyles styles = parseStyles(zip.read(parts.styles), parts.styles);
        std::vector<std::pair<int, DateStyle>> custom;
        for (const auto &[id, code] : styles.numFmts) {
            // This refusal is one that decodeExcel can get past: sanitizeXlsx removes such
            // declarations before the second try.
            if (id < 164)
                throwBookRead(QStringLiteral("custom number format under built-in id %1").arg(id));
            custom.emplace_back(id, customDateStyle(code));
        }
        for (const SheetStyles::Xf &xf : styles.cellXfs) {
            // Pushed in the order of cellXfs, since cells look their date style up by that index.
            // A custom format with the same id takes the place of the built-in reading, and of two
            // such the later counts.
            DateStyle ds = builtinDateStyle(xf.numFmtId);
            for (const auto &[id, style] : custom)
                if (id == xf.numFmtId)
                    ds = style;
            ctx.xfDates.push_back(ds);
        }
    }
    if (ctx.feed)
        ctx.feed->check();
    // Stays empty when the archive has no such part; cells that point into it are then dropped by
    // parseSheet.
    std::vector<QString> shared;
    if (zip.contains(parts.sharedStrings))
        shared = parseSharedStrings(
                zip.read(parts.sharedStrings), parts.sharedStrings, limits, [&ctx] {
                    if (ctx.feed)
                        ctx.feed->check();
                });
    ctx.shared = &shared;
    for (size_t i = 0; i < parts.sheets.size(); ++i) {
        const BookParts::SheetRef &ref = parts.sheets[i];
        Sheet sheet;
        sheet.name = ref.name;
        sheet.part = ref.part;
        if (fedAs[i] >= 0) {
            SheetBytes in;
            in.feed = &*feed;
            in.entry = size_t(fedAs[i]);
            in.complete = false;
            // At least 1, because a runway of 0 would let a retry in parseSheet ask for no further
            // bytes.
            in.runway = size_t(std::max<qint64>(reading.runwayBytes, 1));
            in.bytes.reserve(qsizetype(reserveFor[i]));
            // The reader starts once the first bytes settle the part's encoding.
            in.takeUpTo(qsizetype(in.runway));
            while (!in.complete && !XmlScan::settledBy(in.bytes))
                in.takeUpTo(in.bytes.size() + 1);
            parseSheet(in, sheet, ctx);
            if (!in.complete)
                feed->finish(in.entry); // the rest inflated still, within the bounds and checked
        } else if (zip.contains(ref.part)) {
            SheetBytes in;
            in.bytes = zip.read(ref.part);
            parseSheet(in, sheet, ctx);
        }
        // Added even when its part is not in the archive, as an empty sheet, so the sheets keep
        // their positions in the workbook.
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

SheetStyles readWorkbookStyles(const QByteArray &bytes)
{
    WorkbookLimits limits;
    ZipReader zip(bytes, limits.zip);
    const BookParts parts = locateParts(zip, limits);
    // An archive without a style sheet gives empty lists. Unlike readWorkbook, this hands custom
    // formats under built-in ids back as they are.
    if (!zip.contains(parts.styles))
        return {};
    return parseStyles(zip.read(parts.styles), parts.styles);
}

std::vector<ColumnWidth> readColumnWidths(const QByteArray &bytes, const QString &sheetName)
{
    WorkbookLimits limits;
    ZipReader zip(bytes, limits.zip);
    const BookParts parts = locateParts(zip, limits);
    std::vector<ColumnWidth> widths;
    for (const BookParts::SheetRef &ref : parts.sheets) {
        if (ref.name != sheetName || !zip.contains(ref.part))
            continue;
        PartXml xml(zip.read(ref.part), ref.part);
        while (xml.next()) {
            // The span is stored from 0, while the part counts from 1: min="2" max="4" gives
            // columns 1 to 3 with one width. The reading stops at the cell data, so a large sheet
            // costs little here.
            if (xml.isStart(u"col"))
                widths.push_back({readIntAttr(xml.attr(u"min")) - 1, readIntAttr(xml.attr(u"max")) - 1,
                                  xml.attr(u"width").toDouble()});
            else if (xml.isStart(u"sheetData"))
                break;
        }
    }
    return widths;
}

} // namespace core
