#pragma once

// The interface the "vexlo_xlsx" module implements (core::WorkbookWriter::encode loads it):
// a workbook's held sheets encoded as .xlsx bytes, over libxlsxwriter. The module is the only
// code over that library, so the library loads the first time a workbook is encoded rather
// than at start.

#include <QByteArray>
#include <QString>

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

// One sheet as the writer holds it.
struct WorkbookSheet
{
    QString name;
    // rows[r] holds the row's cells by column
    std::vector<std::map<int, WorkbookCell>> rows;
    std::map<int, double> widths;
};

// What the module implements.
class WorkbookEncoding
{
public:
    virtual ~WorkbookEncoding() = default;
    // The .xlsx bytes of `sheets`, in order; empty, with `error` saying why, when the library
    // refuses the workbook.
    virtual QByteArray encode(const std::vector<WorkbookSheet> &sheets, QString &error) const = 0;
};

inline constexpr char kXlsxModule[] = "vexlo_xlsx";
inline constexpr char kWorkbookEncodingFactory[] = "vexloMakeWorkbookEncoding";

} // namespace core
