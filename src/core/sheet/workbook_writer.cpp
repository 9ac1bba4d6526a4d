#include "core/sheet/workbook_writer.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace core {

namespace {

lxw_color_t rgbOfArgb(const QString &argb)
{
    bool ok = false;
    const uint v = argb.right(6).toUInt(&ok, 16);
    return ok ? lxw_color_t(v) : LXW_COLOR_BLACK;
}

uint8_t lxwAlign(CellStyle::Align a)
{
    switch (a) {
    case CellStyle::Align::Left:
        return LXW_ALIGN_LEFT;
    case CellStyle::Align::Center:
        return LXW_ALIGN_CENTER;
    case CellStyle::Align::Right:
        return LXW_ALIGN_RIGHT;
    case CellStyle::Align::None:
        break;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

WorkbookWriter::WorkbookWriter()
{
    _sheets.push_back(SheetData{QStringLiteral("Sheet1"), {}, {}});
}

QStringList WorkbookWriter::sheetNames() const
{
    QStringList names;
    for (const SheetData &s : _sheets)
        names << s.name;
    return names;
}

bool WorkbookWriter::hasSheet(const QString &name) const
{
    return sheetNames().contains(name);
}

int WorkbookWriter::sheet(const QString &name)
{
    for (size_t i = 0; i < _sheets.size(); ++i)
        if (_sheets[i].name == name)
            return int(i);
    _sheets.push_back(SheetData{name, {}, {}});
    return int(_sheets.size() - 1);
}

void WorkbookWriter::deleteSheet(const QString &name)
{
    std::erase_if(_sheets, [&](const SheetData &s) { return s.name == name; });
}

WorkbookCell &WorkbookWriter::at(int sheet, int column, int row)
{
    if (sheet < 0 || size_t(sheet) >= _sheets.size() || column < 0 || row < 0 || column >= 16'384 || row >= 1'048'576)
        throw std::out_of_range("workbook cell out of range");
    auto &rows = _sheets[size_t(sheet)].rows;
    if (size_t(row) >= rows.size())
        rows.resize(size_t(row) + 1);
    return rows[size_t(row)][column];
}

void WorkbookWriter::put(int sheet, int column, int row, WorkbookCell value)
{
    WorkbookCell &c = at(sheet, column, row);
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

QByteArray WorkbookWriter::encode() const
{
    _lastError.clear();
    // The library writes files only: a file in a folder of our own, read back and removed.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        _lastError = QStringLiteral("no temporary folder");
        return {};
    }
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toLocal8Bit();
    QByteArray tmp = dir.path().toLocal8Bit();
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = tmp.data();
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        _lastError = QStringLiteral("cannot start the workbook");
        return {};
    }
    // A workbook uses a handful of styles: a list searched from the last one used.
    std::vector<std::pair<CellStyle, lxw_format *>> formats;
    size_t lastFormat = 0;
    auto formatOf = [&](const std::optional<CellStyle> &style) -> lxw_format * {
        if (!style)
            return nullptr;
        if (lastFormat < formats.size() && formats[lastFormat].first == *style)
            return formats[lastFormat].second;
        for (size_t i = 0; i < formats.size(); ++i) {
            if (formats[i].first == *style) {
                lastFormat = i;
                return formats[i].second;
            }
        }
        lxw_format *f = workbook_add_format(wb);
        if (style->bold)
            format_set_bold(f);
        if (style->italic)
            format_set_italic(f);
        if (!style->fontArgb.isEmpty())
            format_set_font_color(f, rgbOfArgb(style->fontArgb));
        if (!style->fillArgb.isEmpty()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_fg_color(f, rgbOfArgb(style->fillArgb));
        }
        if (style->fontSize > 0)
            format_set_font_size(f, style->fontSize);
        if (style->numFormat >= 0 && style->numFormat < 256)
            format_set_num_format_index(f, uint8_t(style->numFormat));
        if (style->align != CellStyle::Align::None)
            format_set_align(f, lxwAlign(style->align));
        formats.emplace_back(*style, f);
        lastFormat = formats.size() - 1;
        return f;
    };
    bool failed = false;
    for (const SheetData &s : _sheets) {
        const QByteArray name = s.name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            _lastError = QStringLiteral("sheet name refused: %1").arg(s.name);
            failed = true;
            break;
        }
        for (const auto &[column, width] : s.widths)
            worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        for (size_t r = 0; r < s.rows.size() && !failed; ++r) {
            for (const auto &[column, c] : s.rows[r]) {
                lxw_format *f = formatOf(c.style);
                lxw_error rc = LXW_NO_ERROR;
                const auto row = lxw_row_t(r);
                const auto col = lxw_col_t(column);
                switch (c.kind) {
                case WorkbookCell::Kind::Text: {
                    const QByteArray utf8 = c.text.toUtf8();
                    rc = c.text.isEmpty() ? worksheet_write_blank(ws, row, col, f)
                                          : worksheet_write_string(ws, row, col, utf8.constData(), f);
                    break;
                }
                case WorkbookCell::Kind::Integer:
                    rc = worksheet_write_number(ws, row, col, double(c.integer), f);
                    break;
                case WorkbookCell::Kind::Number:
                    rc = worksheet_write_number(ws, row, col, c.number, f);
                    break;
                case WorkbookCell::Kind::Empty:
                    if (f)
                        rc = worksheet_write_blank(ws, row, col, f);
                    break;
                }
                if (rc != LXW_NO_ERROR) {
                    _lastError = QStringLiteral("cell %1,%2 of %3: %4")
                                     .arg(r)
                                     .arg(column)
                                     .arg(s.name, QString::fromUtf8(lxw_strerror(rc)));
                    failed = true;
                    break;
                }
            }
        }
        if (failed)
            break;
    }
    const lxw_error closed = workbook_close(wb);
    if (failed)
        return {};
    if (closed != LXW_NO_ERROR) {
        _lastError = QString::fromUtf8(lxw_strerror(closed));
        return {};
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        _lastError = QStringLiteral("cannot read the written workbook");
        return {};
    }
    return file.readAll();
}

} // namespace core
