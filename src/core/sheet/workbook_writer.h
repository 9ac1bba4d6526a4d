#pragma once

// Building an .xlsx workbook in memory and encoding it once, through the "vexlo_xlsx" module
// (libxlsxwriter), loaded the first time a workbook is encoded. The workbook starts with one
// sheet, "Sheet1"; sheets are found by name and made at the end when missing. A sheet holds its cells (whole number, decimal or text, each with an
// optional style) until encode(), so a value set without a style keeps the cell's style and
// a sheet can still be deleted. Texts are always written as strings, never as formulas.
// Columns and rows count from 0.

#include "base/module.h"
#include "core/sheet/workbook_encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace core {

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

    // The .xlsx bytes, through the "vexlo_xlsx" module of `modules`; empty when the module is
    // missing (`lastError` is then the Lao message naming the file) or the library refuses the
    // workbook (a bad sheet name, a text past the format's 32,767 characters, no temporary
    // folder). `lastError` says why.
    QByteArray encode(const base::Modules &modules) const;
    const QString &lastError() const { return _lastError; }

private:
    WorkbookCell &at(int sheet, int column, int row);
    void put(int sheet, int column, int row, WorkbookCell value);

    std::vector<WorkbookSheet> _sheets;
    mutable QString _lastError;
};

} // namespace core
