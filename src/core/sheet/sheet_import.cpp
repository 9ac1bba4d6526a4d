/*
 * Decodes an import workbook and reads its rows as texts for a row builder. decodeExcel hands the
 * bytes to readWorkbook and, when that throws, tries once more over what sanitizeXlsx made of
 * them. pickSheetRows then walks the sheets: headerIndex maps row 1, the caller's `columns`
 * accepts the sheet and says how wide to read, and sheetTextRow turns a stored row into texts
 * through cellText before `build` sees it. toNum, toWholeNum and toBool take such texts further; a
 * text they cannot read becomes 0 or false instead of an error.
 */
#include "core/sheet/sheet_import.h"

#include "base/error.h"
#include "base/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace core {

QString SheetTextRow::at(std::optional<int> column) const
{
    if (!column || *column < 0 || size_t(*column) >= cells.size())
        return {};
    return cells[size_t(*column)];
}

SheetTextRow sheetTextRow(const SheetRow &row, int width)
{
    SheetTextRow out;
    out.rowNo = row.rowNo;
    int end = 0;
    // Relies on the cells being in column order, as the reader leaves them: the last one below
    // `width` sets the end. Cells in columns 0, 2 and 7 with a width of 5 give three texts, the
    // middle one "".
    for (const SheetCell &c : row.cells)
        if (c.column < width)
            end = c.column + 1;
    out.cells.resize(size_t(end));
    for (const SheetCell &c : row.cells)
        if (c.column < end)
            out.cells[size_t(c.column)] = cellText(&c.value);
    return out;
}

Workbook decodeExcel(const QByteArray &bytes)
{
    try {
        return readWorkbook(bytes);
    } catch (const std::exception &) {
        // One retry over the repaired style sheet; its failure is the caller's.
    }
    const QByteArray repaired = sanitizeXlsx(bytes);
    return readWorkbook(repaired);
}

QByteArray sanitizeXlsx(const QByteArray &bytes)
{
    // The \b keeps the enclosing <numFmts ...> tag from matching, so just the single declarations
    // are found.
    static const QRegularExpression numFmtTag(QStringLiteral(R"re(<numFmt\b[^>]*?numFmtId="(\d+)"[^>]*?/?>)re"));
    ZipReader in(bytes);
    ZipWriter out;
    for (const ZipReader::Entry &e : in.entries()) {
        if (e.folder) {
            out.add(e.name, {});
            continue;
        }
        QByteArray content = in.read(e.name);
        if (e.name == u"xl/styles.xml") {
            QString text = QString::fromUtf8(content);
            std::vector<qint64> builtIn;
            QRegularExpressionMatchIterator it = numFmtTag.globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                bool ok = false;
                const qint64 id = m.captured(1).remove(u',').toLongLong(&ok);
                if (ok && id < 164 && std::find(builtIn.begin(), builtIn.end(), id) == builtIn.end())
                    builtIn.push_back(id);
            }
            if (!builtIn.empty()) {
                QString repaired;
                repaired.reserve(text.size());
                qsizetype last = 0;
                // Second pass over the unchanged text: the stretches between the dropped tags are
                // copied, `last` standing behind the tag dropped before. Declarations with an id
                // of 164 or more stay in the copied stretches.
                it = numFmtTag.globalMatch(text);
                while (it.hasNext()) {
                    const QRegularExpressionMatch m = it.next();
                    bool ok = false;
                    const qint64 id = m.captured(1).remove(u',').toLongLong(&ok);
                    if (!ok || id >= 164)
                        continue;
                    repaired += QStringView(text).mid(last, m.capturedStart() - last);
                    last = m.capturedEnd();
                }
                repaired += QStringView(text).mid(last);
                // The closing quote is part of the search, so id 1 leaves numFmtId="14" alone. A
                // cell format sent to 0 has no date style in the reader, so its cells then read as
                // plain numbers.
                for (const qint64 id : builtIn)
                    repaired.replace(QStringLiteral("numFmtId=\"%1\"").arg(id), QStringLiteral("numFmtId=\"0\""));
                content = repaired.toUtf8();
            }
        }
        out.add(e.name, content);
    }
    QByteArray result = out.finish();
    // When the writer hands back nothing, the caller gets the bytes it came with, and reading them
    // again gives the first error once more.
    return result.isEmpty() ? bytes : result;
}

QString normHeader(const QString &text)
{
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        if (c.isSpace() || c == QChar(0x200B) || c == u'_' || c == u'-' || c == u'.')
            continue;
        out += c;
    }
    return out.trimmed();
}

std::optional<HeaderIndex> headerIndex(const Sheet &sheet)
{
    // Row 1 is found by its number: a sheet whose first stored row is row 3 has no header. Of two
    // columns with the same key the later one stays in the index.
    const SheetRow *first = sheet.row(1);
    if (!first)
        return std::nullopt;
    HeaderIndex index;
    for (const SheetCell &c : first->cells) {
        const QString text = cellText(&c.value);
        if (!text.isEmpty())
            index.insert(normHeader(text), c.column);
    }
    if (index.isEmpty())
        return std::nullopt;
    return index;
}

std::optional<int> headerColumn(const HeaderIndex &header, const QStringList &words)
{
    for (const QString &w : words) {
        const auto it = header.constFind(normHeader(w));
        if (it != header.constEnd())
            return it.value();
    }
    return std::nullopt;
}

QString shortestNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Made in a byte buffer and turned into text once: a sheet's numbers are read by the
    // thousand.
    char buf[72];
    const double mag = std::fabs(value);
    // Zero is kept out of the small range, so that it is written "0.0" and not with an exponent.
    const bool exponent = mag >= 1e21 || (mag != 0 && mag < 1e-6);
    // In this range the longest text is far below 64 characters; the last 8 bytes of the buffer
    // leave room for the ".0" added below.
    char *end = std::to_chars(buf, buf + 64, value,
                              exponent ? std::chars_format::scientific : std::chars_format::fixed)
                        .ptr;
    if (exponent) {
        // "1e-07" reads as "1e-7"; the sign of the exponent stays.
        char *digits = std::find(buf, end, 'e') + 2;
        char *firstKept = digits;
        while (firstKept < end - 1 && *firstKept == '0')
            ++firstKept;
        // Moves the kept exponent digits down over the zeros; at least one digit stays. "1e+21"
        // has no leading zero and is left as it is.
        end = std::copy(firstKept, end, digits);
    } else if (std::find(buf, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return QString::fromLatin1(buf, end - buf);
}

namespace {

// True when `c` is surely no white space: no character of U+0100 to U+167F is, nor a visible
// ASCII one. Lao text (U+0E80 to U+0EFF) thus skips QChar's look-up.
bool plainCellEnd(QChar c)
{
    const char16_t u = c.unicode();
    return (u > 0x20 && u < 0x7f) || (u >= 0x100 && u < 0x1680);
}

// `text` trimmed; a text that needs no trimming is handed back as it is.
QString trimmedCellText(const QString &text)
{
    if (text.isEmpty() || (plainCellEnd(text.front()) && plainCellEnd(text.back())))
        return text;
    return text.trimmed();
}

QString wholeNumberText(qint64 value)
{
    char buf[24];
    const char *end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return QString::fromLatin1(buf, end - buf);
}

} // namespace

QString cellText(const CellValue *value)
{
    if (!value)
        return {};
    switch (value->kind) {
    case CellValue::Kind::Text:
        return trimmedCellText(value->text);
    case CellValue::Kind::Integer:
        return wholeNumberText(value->integer); // as QString::number writes it
    case CellValue::Kind::Number:
        return shortestNumberText(value->number);
    case CellValue::Kind::Boolean:
        return value->boolean ? QStringLiteral("true") : QStringLiteral("false");
    case CellValue::Kind::Date:
        // A date without a time is written as midnight in the long form, so 2024-03-05 gives
        // "2024-03-05T00:00:00.000Z".
        return value->date.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z");
    case CellValue::Kind::DateTime:
        return value->dateTime().toString(Qt::ISODateWithMs);
    case CellValue::Kind::Time:
        return value->time.toString(QStringLiteral("HH:mm:ss"));
    case CellValue::Kind::Formula:
        // The value the file cached for the formula.
        if (value->cachedNumber) {
            // A cached "15" gives "15", as a stored whole number would, while "15.0" and "1e3" go
            // through the double and give "15.0" and "1000.0". A whole number past 64 bits takes
            // the second way too.
            const QString &raw = value->text;
            bool ok = false;
            const qint64 whole = raw.toLongLong(&ok);
            if (ok && !raw.contains(u'.') && !raw.contains(u'e') && !raw.contains(u'E'))
                return wholeNumberText(whole);
            return shortestNumberText(value->number);
        }
        return trimmedCellText(value->text);
    }
    return {};
}

double toNum(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral(R"re(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)re"));
    QString t;
    t.reserve(text.size());
    for (const QChar c : text)
        if (c != u',' && !c.isSpace() && c != QChar(0x20AD))
            t += c;
    // What is left must be a number from end to end: "₭1,500" gives 1500, but "12 pcs" gives 0,
    // which a caller cannot tell from a cell that holds 0.
    if (t.isEmpty() || !decimal.match(t).hasMatch())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

qint64 toWholeNum(const QString &text)
{
    const double v = base::roundHalfAway(toNum(text), 0);
    // Slightly below the largest qint64, so the conversion stays in range: "1e30" gives
    // 9200000000000000000.
    constexpr double top = 9.2e18;
    return qint64(std::clamp(v, -top, top));
}

bool toBool(const QString &text)
{
    const QString t = text.trimmed().toLower();
    static const QStringList yes = {QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("yes"),
                                    QStringLiteral("y"), QStringLiteral("ແມ່ນ"), QStringLiteral("ມີ"),
                                    QStringLiteral("✓"), QStringLiteral("x")};
    return yes.contains(t);
}

SheetPick pickSheetRows(const Workbook &book, const std::function<std::optional<int>(const HeaderIndex &)> &columns,
                        const std::function<std::optional<ImportRow>(const HeaderIndex &, const SheetTextRow &)> &build,
                        int cap)
{
    // A sheet is settled on once it has given a row; one with a fitting header but no row that
    // `build` accepts is passed over for the next. When no sheet fits, the result keeps sheetIndex
    // -1.
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        const Sheet &sheet = book.sheets[i];
        std::optional<HeaderIndex> header = headerIndex(sheet);
        if (!header)
            continue;
        const std::optional<int> width = columns(*header);
        if (!width)
            continue;
        SheetPick pick;
        pick.sheetIndex = int(i);
        pick.header = *header;
        for (const SheetRow &row : sheet.rows) {
            if (row.rowNo < 2)
                continue;
            // The loop runs on past the cap just to count. These rows are not put through `build`,
            // so the count also takes in rows it might have passed over; rows without a stored
            // cell are left out.
            if (int(pick.rows.size()) >= cap) {
                if (!row.cells.empty())
                    ++pick.unreadRows;
                continue;
            }
            if (std::optional<ImportRow> r = build(*header, sheetTextRow(row, *width)))
                pick.rows.push_back(std::move(*r));
        }
        if (!pick.rows.empty())
            return pick;
    }
    return {};
}

} // namespace core
