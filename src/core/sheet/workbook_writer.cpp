/*
 * Keeps each sheet as a list of rows, each row a map from column to cell, until encode hands the
 * whole list to an encoder. The value setters pass through put and then at, which checks the
 * position and makes room for the cell; reading takes a separate way that changes nothing. Sheet
 * numbers are positions in the list, so they come from sheet() and hold until an earlier sheet is
 * deleted.
 */
#include "core/sheet/workbook_writer.h"

#include "base/error.h"

#include <stdexcept>

namespace core {

WorkbookWriter::WorkbookWriter()
{
    _sheets.push_back(WorkbookSheet{QStringLiteral("Sheet1"), {}, {}});
}

QStringList WorkbookWriter::sheetNames() const
{
    QStringList names;
    for (const WorkbookSheet &s : _sheets)
        names << s.name;
    return names;
}

bool WorkbookWriter::hasSheet(const QString &name) const
{
    return sheetNames().contains(name);
}

int WorkbookWriter::sheet(const QString &name)
{
    // Names are compared exactly, case included: with only "Sheet1" held, asking for "sheet1" adds
    // a second sheet and returns 1.
    for (size_t i = 0; i < _sheets.size(); ++i)
        if (_sheets[i].name == name)
            return int(i);
    _sheets.push_back(WorkbookSheet{name, {}, {}});
    return int(_sheets.size() - 1);
}

void WorkbookWriter::deleteSheet(const QString &name)
{
    // Later sheets move down: with Sheet1, A and B held, deleting A turns B's number from 2 into
    // 1, so a number kept from before has to be asked for again.
    std::erase_if(_sheets, [&](const WorkbookSheet &s) { return s.name == name; });
}

WorkbookCell &WorkbookWriter::at(int sheet, int column, int row)
{
    if (sheet < 0 || size_t(sheet) >= _sheets.size() || column < 0 || row < 0 || column >= 16'384 || row >= 1'048'576)
        throw std::out_of_range("workbook cell out of range");
    auto &rows = _sheets[size_t(sheet)].rows;
    if (size_t(row) >= rows.size())
        rows.resize(size_t(row) + 1);
    // A missing cell is made here, so setting only a style also leaves a cell that visitCells
    // reports.
    return rows[size_t(row)][column];
}

void WorkbookWriter::put(int sheet, int column, int row, WorkbookCell value)
{
    WorkbookCell &c = at(sheet, column, row);
    // The assignment below replaces the whole cell, style included, so the old style has to be
    // carried over first.
    if (!value.style)
        value.style = c.style;
    c = std::move(value);
}

void WorkbookWriter::setText(int sheet, int column, int row, const QString &text, std::optional<CellStyle> style)
{
    put(sheet, column, row, WorkbookCell{WorkbookCell::Kind::Text, 0, 0, text, std::move(style)});
}

void WorkbookWriter::setInteger(int sheet, int column, int row, qint64 value, std::optional<CellStyle> style)
{
    put(sheet, column, row, WorkbookCell{WorkbookCell::Kind::Integer, value, 0, {}, std::move(style)});
}

void WorkbookWriter::setNumber(int sheet, int column, int row, double value, std::optional<CellStyle> style)
{
    put(sheet, column, row, WorkbookCell{WorkbookCell::Kind::Number, 0, value, {}, std::move(style)});
}

void WorkbookWriter::setStyle(int sheet, int column, int row, const CellStyle &style)
{
    at(sheet, column, row).style = style;
}

void WorkbookWriter::setColumnWidth(int sheet, int column, double width)
{
    if (sheet < 0 || size_t(sheet) >= _sheets.size() || column < 0 || column >= 16'384)
        throw std::out_of_range("workbook column out of range");
    _sheets[size_t(sheet)].widths[column] = width;
}

const WorkbookCell *WorkbookWriter::cell(int sheet, int column, int row) const
{
    // Unlike at, a position out of range gives nullptr and makes no row. The column needs no
    // check, since at stores none outside its limits.
    if (sheet < 0 || size_t(sheet) >= _sheets.size() || row < 0)
        return nullptr;
    const auto &rows = _sheets[size_t(sheet)].rows;
    if (size_t(row) >= rows.size())
        return nullptr;
    const auto it = rows[size_t(row)].find(column);
    return it == rows[size_t(row)].end() ? nullptr : &it->second;
}

void WorkbookWriter::visitCells(
    const std::function<void(int sheet, int column, int row, const WorkbookCell &)> &visit) const
{
    for (size_t s = 0; s < _sheets.size(); ++s)
        for (size_t r = 0; r < _sheets[s].rows.size(); ++r)
            for (const auto &[column, c] : _sheets[s].rows[r])
                visit(int(s), column, int(r), c);
}

QByteArray WorkbookWriter::encode(const base::Modules &modules) const
{
    // A message left from an earlier call would otherwise outlive a later success.
    _lastError.clear();
    std::unique_ptr<WorkbookEncoding> encoding;
    try {
        encoding = modules.make<WorkbookEncoding>(QString::fromLatin1(kXlsxModule), kWorkbookEncodingFactory);
    } catch (const base::Error &e) {
        _lastError = e.message();
        return {};
    }
    return encoding->encode(_sheets, _lastError);
}

} // namespace core
