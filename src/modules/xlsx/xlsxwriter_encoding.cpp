// The "vexlo_xlsx" module: workbooks encoded as .xlsx over libxlsxwriter.

#include "core/sheet/workbook_encoding.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

using core::CellStyle;
using core::WorkbookCell;
using core::WorkbookSheet;

// Keeps the last six hex digits and so drops the alpha: "FFFF8000" gives 0xFF8000. Text that is
// not hexadecimal gives black.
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

class XlsxWorkbookEncoding final : public core::WorkbookEncoding
{
public:
    // Runs in four steps: start a workbook in a temporary folder, write the sheets cell by cell,
    // close it, and read the file back. On failure the result is empty and error says why; on
    // success error is left untouched.
    QByteArray encode(const std::vector<WorkbookSheet> &sheets, QString &error) const override
    {
        // The library writes files only: a file in a folder of our own, read back and removed.
        QTemporaryDir dir;
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return {};
        }
        const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toLocal8Bit();
        // The option takes a writable char pointer, so the bytes sit in a named array that
        // outlives workbook_close.
        QByteArray tmp = dir.path().toLocal8Bit();
        lxw_workbook_options options{};
        // Cells stay in memory until the close, so they need not arrive in row order.
        options.constant_memory = LXW_FALSE;
        options.tmpdir = tmp.data();
        lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
        if (!wb) {
            error = QStringLiteral("cannot start the workbook");
            return {};
        }
        // A workbook uses a handful of styles: a list searched from the last one used.
        std::vector<std::pair<CellStyle, lxw_format *>> formats;
        size_t lastFormat = 0;
        // Gives equal styles the same lxw_format, so the file holds one per distinct style and not
        // one per cell. No style gives null, the library's default format. The formats belong to
        // the workbook and are gone after workbook_close.
        auto formatOf = [&](const std::optional<CellStyle> &style) -> lxw_format * {
            if (!style)
                return nullptr;
            // The size test matters for the first styled cell, when the list is still empty and
            // lastFormat is 0.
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
                // In a solid pattern the visible colour is the foreground one, so the fill goes
                // there and not to the background.
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_fg_color(f, rgbOfArgb(style->fillArgb));
            }
            if (style->fontSize > 0)
                format_set_font_size(f, style->fontSize);
            // The index is passed as one byte: without the upper bound, 256 would wrap to 0 and
            // pick another format. A negative value sets no number format.
            if (style->numFormat >= 0 && style->numFormat < 256)
                format_set_num_format_index(f, uint8_t(style->numFormat));
            if (style->align != CellStyle::Align::None)
                format_set_align(f, lxwAlign(style->align));
            formats.emplace_back(*style, f);
            lastFormat = formats.size() - 1;
            return f;
        };
        bool failed = false;
        for (const WorkbookSheet &s : sheets) {
            const QByteArray name = s.name.toUtf8();
            // The library returns null for a name it does not accept, such as one that is too long
            // or already used.
            lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
            if (!ws) {
                error = QStringLiteral("sheet name refused: %1").arg(s.name);
                failed = true;
                break;
            }
            for (const auto &[column, width] : s.widths)
                worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr);
            // The row number is the position in rows, so an empty entry still takes up a row in
            // the sheet.
            for (size_t r = 0; r < s.rows.size() && !failed; ++r) {
                for (const auto &[column, c] : s.rows[r]) {
                    lxw_format *f = formatOf(c.style);
                    lxw_error rc = LXW_NO_ERROR;
                    const auto row = lxw_row_t(r);
                    const auto col = lxw_col_t(column);
                    switch (c.kind) {
                    case WorkbookCell::Kind::Text: {
                        const QByteArray utf8 = c.text.toUtf8();
                        // The library reports an error for an empty string without a format, so
                        // empty text is written as a blank cell.
                        rc = c.text.isEmpty() ? worksheet_write_blank(ws, row, col, f)
                                              : worksheet_write_string(ws, row, col, utf8.constData(), f);
                        break;
                    }
                    case WorkbookCell::Kind::Integer:
                        // Cells store doubles, which are exact for integers up to 2^53
                        // (9007199254740992); larger ones may be rounded.
                        rc = worksheet_write_number(ws, row, col, double(c.integer), f);
                        break;
                    case WorkbookCell::Kind::Number:
                        rc = worksheet_write_number(ws, row, col, c.number, f);
                        break;
                    case WorkbookCell::Kind::Empty:
                        // An empty cell with a style is still written so that its fill shows;
                        // without one there is nothing to store.
                        if (f)
                            rc = worksheet_write_blank(ws, row, col, f);
                        break;
                    }
                    if (rc != LXW_NO_ERROR) {
                        // Row and column count from 0 here, so the top left cell is "cell 0,0".
                        // The last two values go in together, so a "%1" inside the sheet name is
                        // not replaced.
                        error = QStringLiteral("cell %1,%2 of %3: %4")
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
        // Closing also frees the workbook, so it happens after a failed cell too. The cell's error
        // is kept in that case, as failed is tested before the result of the close.
        const lxw_error closed = workbook_close(wb);
        if (failed)
            return {};
        if (closed != LXW_NO_ERROR) {
            error = QString::fromUtf8(lxw_strerror(closed));
            return {};
        }
        QFile file(QString::fromLocal8Bit(path));
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read the written workbook");
            return {};
        }
        // The bytes are read in full before dir goes out of scope and removes the folder with the
        // file.
        return file.readAll();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void *vexloMakeWorkbookEncoding()
{
    return static_cast<core::WorkbookEncoding *>(new XlsxWorkbookEncoding);
}
