#pragma once

// What the product import and the stock-count import share (the row each data row becomes is
// core::ImportRow, core/sheet/import_row.h): decoding a workbook (with the style-sheet repair on a refusal), header words, the
// choice of sheet and the readings of a cell as text, number and yes/no.

#include "core/sheet/import_row.h"
#include "core/sheet/workbook_reader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace core {

// The texts of one stored sheet row, column by column from A (a missing cell is ""), with the
// row's number in the sheet: the plain form a row builder reads.
struct SheetTextRow
{
    qint64 rowNo = 0;
    std::vector<QString> cells;
    // "" for no column or one beyond the row's end
    QString at(std::optional<int> column) const;
};
// The texts of columns 0 to `width` - 1 of `row`, ending at its last stored cell.
SheetTextRow sheetTextRow(const SheetRow &row, int width);

// The workbook of `bytes`; on any refusal the bytes are repaired (sanitizeXlsx) and
// read once more, whose error goes to the caller.
Workbook decodeExcel(const QByteArray &bytes);
// The archive with every custom number format declared under a built-in id (below 164)
// removed from xl/styles.xml and the cell formats that used it sent to format 0; entries
// are re-written in their order. Throws base::DecodeError when `bytes` are no archive.
QByteArray sanitizeXlsx(const QByteArray &bytes);

// A header word's key: lower case without white space, U+200B, "_", "-" and ".".
QString normHeader(const QString &text);
using HeaderIndex = QHash<QString, int>;
// Row 1 of the sheet, key → column; nullopt when the sheet has no row 1 or it is empty.
std::optional<HeaderIndex> headerIndex(const Sheet &sheet);
// The column of the first of `words` the header holds (word order wins over column order).
std::optional<int> headerColumn(const HeaderIndex &header, const QStringList &words);

QString cellText(const CellValue *value);
// The shortest text that reads back as `value`; "15.0" for a whole number; exponent form from
// 1e21 and below 1e-6.
QString shortestNumberText(double value);
double toNum(const QString &text);
// toNum to the nearest whole number, halves away from zero.
qint64 toWholeNum(const QString &text);
bool toBool(const QString &text);

inline constexpr int kImportRowCap = 1000;

// The rows of the first sheet (in workbook order) that has a header, is taken by `columns`
// and yields at least one row through `build` (nullopt: a row passed over). `columns` gives
// how many columns from A the mode reads (one past the rightmost it needs), or nullopt when
// the sheet lacks a required column. At most `cap` rows are collected; `unreadRows` counts
// the stored rows of that sheet left unread after them.
struct SheetPick
{
    int sheetIndex = -1;
    HeaderIndex header;
    std::vector<ImportRow> rows;
    qint64 unreadRows = 0;
};
SheetPick pickSheetRows(const Workbook &book, const std::function<std::optional<int>(const HeaderIndex &)> &columns,
                        const std::function<std::optional<ImportRow>(const HeaderIndex &, const SheetTextRow &)> &build,
                        int cap = kImportRowCap);

} // namespace core
