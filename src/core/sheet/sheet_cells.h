#pragma once

// Reading header words and cell texts of an import sheet. Stateless; any thread.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// A header word without case, white space, U+200B, "_", "-" and ".": "ລາຄາ L", "ລາຄາL" and
// "ລາຄາ_l" are one key.
QString sheetHeaderKey(const QString &text);
// Header key to column index (from 0), a later column of one key replacing an earlier; none
// for a header row without a non-empty cell.
std::optional<QHash<QString, int>> sheetHeaderIndex(const QStringList &headerRow);
// The column of the first of `words` the header holds: the word order decides, not the
// columns' order.
std::optional<int> sheetColumn(const QHash<QString, int> &header, const QStringList &words);
// The trimmed text of a row's cell; empty for no column or a short row.
QString sheetCell(const QStringList &row, std::optional<int> column);

// A number from a cell text without ",", white space and "₭"; none when the rest is no finite
// decimal number.
std::optional<double> sheetNumber(const QString &text);
// The nearest whole number, halves away from zero.
qint64 sheetWhole(double value);
// True for "true", "1", "yes", "y", "ແມ່ນ", "ມີ", "✓" and "x" (trimmed, any case).
bool sheetFlag(const QString &text);

} // namespace core
