/*
 * Turns the header row and the cells of an import sheet, already held as strings, into column
 * numbers and typed values. sheetHeaderIndex maps the header row once and sheetColumn looks header
 * words up in that map; both go through sheetHeaderKey, so the two sides of the comparison must
 * keep using the same key. The column found is handed to sheetCell, which takes a missing one as
 * an empty text, and the text goes on to sheetNumber or sheetFlag.
 */
#include "core/sheet/sheet_cells.h"

#include <cmath>

namespace core {

QString sheetHeaderKey(const QString &text)
{
    QString out;
    const QString lower = text.toLower();
    out.reserve(lower.size());
    for (const QChar c : lower) {
        if (c.isSpace() || c == QChar(0x200b) || c == u'_' || c == u'-' || c == u'.')
            continue;
        out.append(c);
    }
    return out;
}

std::optional<QHash<QString, int>> sheetHeaderIndex(const QStringList &headerRow)
{
    QHash<QString, int> index;
    for (int i = 0; i < headerRow.size(); ++i) {
        const QString text = headerRow[i].trimmed();
        if (!text.isEmpty())
            index.insert(sheetHeaderKey(text), i);
    }
    if (index.isEmpty())
        return std::nullopt;
    return index;
}

std::optional<int> sheetColumn(const QHash<QString, int> &header, const QStringList &words)
{
    for (const QString &w : words) {
        const auto it = header.constFind(sheetHeaderKey(w));
        if (it != header.cend())
            return *it;
    }
    return std::nullopt;
}

QString sheetCell(const QStringList &row, std::optional<int> column)
{
    if (!column || *column < 0 || *column >= row.size())
        return {};
    return row[*column].trimmed();
}

std::optional<double> sheetNumber(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        // The comma is dropped as a grouping sign and is no decimal point: "1,500.5" gives 1500.5.
        if (c == u',' || c.isSpace() || c == QChar(0x20ad))
            continue;
        digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Plain decimal text only: QString::toDouble also reads "inf" and "nan".
    for (const QChar c : digits) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+'
                && c != u'e' && c != u'E')
            return std::nullopt;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

qint64 sheetWhole(double value)
{
    return qint64(std::round(value)); // halves away from zero
}

bool sheetFlag(const QString &text)
{
    const QString t = text.trimmed().toLower();
    for (const char16_t *yes : {u"true", u"1", u"yes", u"y", u"ແມ່ນ", u"ມີ", u"✓", u"x"}) {
        if (t == QStringView(yes))
            return true;
    }
    return false;
}

} // namespace core
