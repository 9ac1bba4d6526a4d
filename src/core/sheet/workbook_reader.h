#pragma once

// Reading .xlsx workbooks from bytes in memory: the archive through minizip, the sheets and
// shared strings through the byte reader of xml_scan.h, the small parts through
// QXmlStreamReader. Sheets come in workbook order with their names; a sheet is a list
// of its stored rows, each a sparse list of typed cells, so a lone cell far down and right
// costs one cell. A workbook file is outside input: besides the archive's bounds (zip_archive.h)
// a part declaring a DOCTYPE or entities is refused, and shared strings, cells and cell texts
// are capped. Every refusal is a base::DecodeError with a Lao message.

#include "core/sheet/zip_archive.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace core {

// The fields are ordered by size, the small ones packed at the end: a sheet holds a record per
// stored cell, and a row of a dozen cells then fits an allocation of the heap's small sizes.
struct CellValue
{
    enum class Kind : quint8 { Text, Integer, Number, Boolean, Date, DateTime, Time, Formula };
    QString text;     // Text; a Formula's cached text value
    qint64 integer = 0;
    double number = 0; // Number; a Formula's cached number (when `cachedNumber`)
    QDate date; // Date; a DateTime's day (UTC)
    QTime time; // Time; a DateTime's time of day (UTC)
    int styleIndex = 0;
    Kind kind = Kind::Text;
    bool boolean = false;
    bool cachedNumber = false; // Formula: the cached value is `number`, else `text`
    bool styled = false;       // carries a style of its own (s="n" with n > 0)

    // A DateTime's moment (UTC), kept as its day and time of day: a QDateTime member would cost
    // every cell of a sheet a call to make it and one to end it.
    QDateTime dateTime() const { return QDateTime(date, time, Qt::UTC); }
};

struct SheetCell
{
    int column = 0; // from 0
    CellValue value;
};

struct SheetRow
{
    qint64 rowNo = 1; // from 1, as the sheet numbers it
    std::vector<SheetCell> cells; // by column, ascending
    const CellValue *at(int column) const;
};

struct Sheet
{
    QString name;
    QString part; // the archive entry, e.g. "xl/worksheets/sheet1.xml"
    std::vector<SheetRow> rows; // stored rows, ascending
    int width = 0;              // one past the rightmost stored column
    qint64 lastRowNo = 0;
    const SheetRow *row(qint64 rowNo) const;
};

// The styles of a workbook, as far as a reader of values (and of a written file's look) needs.
struct SheetStyles
{
    struct Xf
    {
        int numFmtId = 0;
        int fontId = 0;
        int fillId = 0;
        QString horizontal; // alignment, "" when none
    };
    struct Font
    {
        bool bold = false;
        bool italic = false;
        double size = 0;
        QString argb; // "" when none given by rgb
    };
    std::vector<Xf> cellXfs;
    std::vector<Font> fonts;
    std::vector<QString> fills; // the solid fill's fgColor rgb, "" when none
    std::vector<std::pair<int, QString>> numFmts; // custom formats (id, code)
};

struct WorkbookLimits
{
    ZipLimits zip;
    qint64 maxSharedStrings = 1'000'000;
    qint64 maxSharedChars = 64LL * 1024 * 1024;
    qint64 maxCells = 2'000'000; // stored cells and rows of all sheets (~100 bytes each)
    qint64 maxCellChars = 32'767; // the format's own limit for one cell
    qint64 maxSheets = 1'000;
};

struct Workbook
{
    std::vector<Sheet> sheets;
    bool date1904 = false;
    const Sheet *sheet(const QString &name) const;
};

// How the sheets are read. A sheet whose entry declares at least `concurrentFromBytes` is
// inflated on a second thread, in pieces, from the start of the reading: this thread reads the
// styles and shared strings meanwhile, then the sheet as its bytes arrive, keeping
// `runwayBytes` of them unread ahead where it can. Smaller sheets are inflated first and read
// after. The readings, bounds and errors are the same either way; the thread is joined before
// the reading returns or throws. Tests shrink the figures to reach every path.
struct SheetReading
{
    qint64 concurrentFromBytes = 256 * 1024;
    qsizetype pieceBytes = 64 * 1024;
    qint64 runwayBytes = 128 * 1024; // more than the longest cell text takes
    qint64 maxWaitingBytes = 16LL * 1024 * 1024; // inflated ahead and not yet read
    // The defaults; on a machine of one core no sheet is inflated on a thread of its own.
    static SheetReading forThisMachine();
};

// Throws base::DecodeError (Lao message) when the bytes are no workbook, break a limit or
// declare a custom number format under a built-in id (below 164).
Workbook readWorkbook(const QByteArray &bytes, const WorkbookLimits &limits = {});
Workbook readWorkbook(
        const QByteArray &bytes, const WorkbookLimits &limits, const SheetReading &reading);

// The style part and a sheet's column widths of a workbook, for checking how a file was
// written. Same bounds as readWorkbook; no refusal of built-in ids.
SheetStyles readWorkbookStyles(const QByteArray &bytes);
// Column widths of a sheet by name: (first column, last column, width), columns from 0.
struct ColumnWidth
{
    int first = 0;
    int last = 0;
    double width = 0;
};
std::vector<ColumnWidth> readColumnWidths(const QByteArray &bytes, const QString &sheetName);

// "B7" → column 1, row 7; nullopt when the reference is not within XFD1048576.
std::optional<std::pair<int, qint64>> parseCellRef(QStringView ref);

} // namespace core
