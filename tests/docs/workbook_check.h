/*
 * Reads an xlsx file held as bytes back into values and styles so that tests can assert on both.
 * The share double answers a save request with a path in its folder and remembers it, so the bytes
 * found there afterwards can be handed to the reader. The reader parses workbook and styles once,
 * on construction, and its lookups take a sheet name with an address such as "B3". A lookup that
 * finds nothing gives null, an empty value or defaults instead of failing the test.
 */
#pragma once

// Reading a written workbook back for checks: cells by address and their look (font, fill,
// number format, alignment) from xl/styles.xml, through the project's own reader. A save
// dialog that always answers a path in a folder of the test's.

#include "base/error.h"
#include "core/sheet/workbook_reader.h"
#include "data/images/share_ui.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

namespace docs_test {

class WorkbookShareUi : public data::ShareUi
{
public:
    explicit WorkbookShareUi(QString folder) : _folder(std::move(folder)) {}
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString suggestedName) override
    {
        askedName = suggestedName;
        savedPath = _folder + u'/' + suggestedName;
        co_return QString(savedPath); // a copy: co_return of a member moves from it
    }
    QCoro::Task<> fileSaved(QString) override { co_return; }
    QCoro::Task<> shareFiles(QStringList, QString text) override
    {
        sharedText = text;
        co_return;
    }
    QCoro::Task<> shareText(QString) override { co_return; }

    // An empty array stands for a file that can't be opened as well as for an empty one. Before
    // the first askSavePath the path is empty, so the open fails.
    QByteArray savedBytes() const
    {
        QFile f(savedPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString askedName;
    QString savedPath;
    QString sharedText;

private:
    QString _folder;
};

// The defaults are also what look() returns for a missing cell, so a check that bold is false
// passes there too.
struct CellLook
{
    bool bold = false;
    bool italic = false;
    double size = 0;
    QString font;
    QString fill;
    int numFmt = 0;
    QString align;
};

class ReadBack
{
public:
    explicit ReadBack(const QByteArray &bytes)
        : bytes(bytes), book(readOrExplain(bytes)), styles(core::readWorkbookStyles(bytes))
    {}
    // Records the error's detail as a test failure, then rethrows because there is no workbook to
    // return.
    static core::Workbook readOrExplain(const QByteArray &bytes)
    {
        try {
            return core::readWorkbook(bytes);
        } catch (const base::Error &e) {
            ADD_FAILURE() << e.detail().toStdString();
            throw;
        }
    }

    QStringList sheetNames() const
    {
        QStringList n;
        for (const auto &s : book.sheets)
            n << s.name;
        return n;
    }
    const core::CellValue *cell(const QString &sheet, const char *ref) const
    {
        const core::Sheet *s = book.sheet(sheet);
        const auto at = core::parseCellRef(QString::fromLatin1(ref));
        if (!s || !at)
            return nullptr;
        // The parsed address holds the column first and the row second.
        const core::SheetRow *row = s->row(at->second);
        return row ? row->at(at->first) : nullptr;
    }
    QString text(const QString &sheet, const char *ref) const
    {
        const core::CellValue *v = cell(sheet, ref);
        return v && v->kind == core::CellValue::Kind::Text ? v->text : QString();
    }
    // nullopt unless the cell holds a whole number
    std::optional<qint64> integer(const QString &sheet, const char *ref) const
    {
        const core::CellValue *v = cell(sheet, ref);
        if (!v || v->kind != core::CellValue::Kind::Integer)
            return std::nullopt;
        return v->integer;
    }
    CellLook look(const QString &sheet, const char *ref) const
    {
        CellLook l;
        const core::CellValue *v = cell(sheet, ref);
        // A negative styleIndex becomes a huge size_t, so this one comparison rejects it along
        // with indexes past the end.
        if (!v || size_t(v->styleIndex) >= styles.cellXfs.size())
            return l;
        const auto &xf = styles.cellXfs[size_t(v->styleIndex)];
        l.numFmt = xf.numFmtId;
        l.align = xf.horizontal;
        if (size_t(xf.fontId) < styles.fonts.size()) {
            const auto &f = styles.fonts[size_t(xf.fontId)];
            l.bold = f.bold;
            l.italic = f.italic;
            l.size = f.size;
            l.font = f.argb;
        }
        if (size_t(xf.fillId) < styles.fills.size())
            l.fill = styles.fills[size_t(xf.fillId)];
        return l;
    }
    // Parses the widths from the kept bytes on each call; the first range containing the column
    // wins, and 0 means that no range does.
    double width(const QString &sheet, int column) const
    {
        for (const core::ColumnWidth &w : core::readColumnWidths(bytes, sheet))
            if (column >= w.first && column <= w.last)
                return w.width;
        return 0;
    }

    QByteArray bytes;
    core::Workbook book;
    core::SheetStyles styles;
};

} // namespace docs_test
