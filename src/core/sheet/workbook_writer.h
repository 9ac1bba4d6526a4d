#pragma once

// Building an .xlsx workbook in memory and encoding it once, through libxlsxwriter. The
// workbook starts with one sheet, "Sheet1"; sheets are found by name and made at the end
// when missing. A sheet holds its cells (whole number, decimal or text, each with an
// optional style) until encode(), so a value set without a style keeps the cell's style and
// a sheet can still be deleted. Texts are always written as strings, never as formulas.
// Columns and rows count from 0.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace core {

struct CellStyle
{
    enum class Align { None, Left, Center, Right };
    bool bold = false;
    bool italic = false;
    QString fontArgb; // "FFC62828"; "" keeps the default colour
    QString fillArgb; // a solid fill; "" for none
    double fontSize = 0; // 0 keeps the default size
    int numFormat = -1;  // a built-in number format (3 is "#,##0"); -1 for none
    Align align = Align::None;

    bool operator==(const CellStyle &) const = default;
};

struct WorkbookCell
{
    enum class Kind { Empty, Integer, Number, Text };
    Kind kind = Kind::Empty;
    qint64 integer = 0;
    double number = 0;
    QString text;
    std::optional<CellStyle> style;
};

class WorkbookWriter
{
public:
    WorkbookWriter();

    QStringList sheetNames() const;
    bool hasSheet(const QString &name) const;
    // The sheet's index, making it at the end when missing.
    int sheet(const QString &name);
    void deleteSheet(const QString &name);

    // Without a style the cell keeps the style it had.
    void setText(int sheet, int column, int row, const QString &text, std::optional<CellStyle> style = {});
    void setInteger(int sheet, int column, int row, qint64 value, std::optional<CellStyle> style = {});
    void setNumber(int sheet, int column, int row, double value, std::optional<CellStyle> style = {});
    void setStyle(int sheet, int column, int row, const CellStyle &style);
    void setColumnWidth(int sheet, int column, double width);

    const WorkbookCell *cell(int sheet, int column, int row) const;
    // Every held cell, sheet by sheet, row by row, column by column.
    void visitCells(const std::function<void(int sheet, int column, int row, const WorkbookCell &)> &visit) const;

    // The .xlsx bytes; empty when the library refuses the workbook (a bad sheet name, a text
    // past the format's 32,767 characters, no temporary folder). `lastError` says why.
    QByteArray encode() const;
    const QString &lastError() const { return _lastError; }

private:
    struct SheetData
    {
        QString name;
        // rows[r] holds the row's cells by column
        std::vector<std::map<int, WorkbookCell>> rows;
        std::map<int, double> widths;
    };
    WorkbookCell &at(int sheet, int column, int row);
    void put(int sheet, int column, int row, WorkbookCell value);

    std::vector<SheetData> _sheets;
    mutable QString _lastError;
};

} // namespace core
