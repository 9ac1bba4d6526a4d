/*
 * Turns a workbook into checked import rows in two stages. sheetTables reduces the sheets to a
 * header and rows of texts; readImportSheets then finds the columns by their header words and
 * hands the rows one by one to the callback of parseProductRows or parseStockRows. A callback
 * returns no row to pass one over, while a row that fails a check is kept with its error text so
 * that it can be shown and counted. Product rows are matched through ImportLookup; stock rows need
 * the whole stored product, because its variants decide whether a count is accepted.
 */
#include "core/sheet/import_rows.h"

#include "core/sheet/sheet_cells.h"
#include "core/sheet/sheet_import.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace core {

namespace {

QStringList importWords(std::initializer_list<const char16_t *> words)
{
    QStringList out;
    for (const char16_t *w : words)
        out << QString::fromUtf16(w);
    return out;
}

// `field` is the key under which the column's position is kept in ImportColumns; `words` are the
// header texts that stand for it.
struct ImportColumn
{
    const char *field;
    QStringList words;
};

using ImportColumns = QHash<QString, std::optional<int>>;

// Reads the first sheet that has the required columns and yields a row; `readRow` gives the
// row or none to pass it over.
QList<ImportRow> readImportSheets(const QList<SheetTable> &sheets,
        const std::vector<ImportColumn> &columns, const QStringList &required,
        const std::function<std::optional<ImportRow>(const QStringList &, qint64,
                const ImportColumns &)> &readRow,
        qint64 *unreadRows)
{
    // Cleared before any sheet is tried, so a call that finds no rows reports 0 and not the
    // caller's old value.
    if (unreadRows)
        *unreadRows = 0;
    for (const SheetTable &sheet : sheets) {
        if (sheet.rows.isEmpty())
            continue;
        const std::optional<QHash<QString, int>> header = sheetHeaderIndex(sheet.rows.first());
        if (!header)
            continue;
        ImportColumns cols;
        for (const ImportColumn &c : columns)
            cols.insert(QString::fromLatin1(c.field), sheetColumn(*header, c.words));
        // A required field whose header is absent has an empty optional here, and the search moves
        // on to the next sheet.
        if (std::any_of(required.cbegin(), required.cend(),
                    [&](const QString &f) { return !cols.value(f); }))
            continue;
        QList<ImportRow> rows;
        // `i` outlives the loop because the unread rows are counted from where it stopped. The
        // limit applies to collected rows, not to rows looked at: with 2 sample rows followed by
        // 1005 good ones, the loop ends at i = 1003 and leaves 5 unread.
        qsizetype i = 1;
        for (; i < sheet.rows.size() && rows.size() < kImportRowLimit; ++i) {
            if (std::optional<ImportRow> row = readRow(sheet.rows[i], sheet.rowNoAt(i), cols))
                rows.append(std::move(*row));
        }
        // A sheet with the right headers but no usable row does not end the search; a later sheet
        // can still supply the rows.
        if (!rows.isEmpty()) {
            // Adds the rows sheetTables dropped at its cell bound to those after `i`. `readRow` is
            // not run on the latter, so a nameless row counts as unread if one of its cells has
            // text.
            if (unreadRows) // the rows past the limit, so the user can split the file
                *unreadRows = sheet.rowsLeftOut + std::count_if(sheet.rows.cbegin() + i, sheet.rows.cend(),
                        [](const QStringList &cells) {
                            return std::any_of(cells.cbegin(), cells.cend(),
                                    [](const QString &c) { return !c.trimmed().isEmpty(); });
                        });
            return rows;
        }
    }
    return {};
}

} // namespace

int importErrorCount(const QList<ImportRow> &rows)
{
    return int(std::count_if(
            rows.cbegin(), rows.cend(), [](const ImportRow &r) { return r.error.has_value(); }));
}

int importDuplicateCount(const QList<ImportRow> &rows)
{
    // A matched row with an error is left to importErrorCount, so no row is in both counts.
    return int(std::count_if(rows.cbegin(), rows.cend(),
            [](const ImportRow &r) { return r.existingId && !r.error; }));
}

ImportLookup ImportLookup::of(const QList<Product> &products)
{
    ImportLookup out;
    for (const Product &p : products)
        out.add(p.id, p.name, p.barcode);
    return out;
}

void ImportLookup::add(const QString &id, const QString &name, const QString &barcode)
{
    // parseProductRows trims and lower-cases a row's name in the same way; change both together or
    // names stop matching. Blank names and barcodes are left out, so products without a barcode do
    // not share one entry.
    const QString key = name.trimmed().toLower();
    if (!key.isEmpty())
        idByName.insert(key, id);
    const QString code = barcode.trimmed();
    if (!code.isEmpty())
        idByBarcode.insert(code, id);
}

QList<ImportRow> parseProductRows(const QList<SheetTable> &sheets, const ImportLookup &stored,
        const QStringList &categoryValues, const QString &currency, qint64 *unreadRows)
{
    const std::vector<ImportColumn> columns = {
            {"name", importWords({u"ຊື່ສິນຄ້າ", u"ຊື່", u"name", u"product"})},
            {"price", importWords({u"ລາຄາຂາຍ", u"ລາຄາ", u"price"})},
            {"category", importWords({u"ໝວດໝູ່", u"ຫມວດຫມູ່", u"ໝວດ", u"category"})},
            {"priceL", importWords({u"ລາຄາL", u"ລາຄາ L", u"pricel"})},
            {"priceS", importWords({u"ລາຄາS", u"ລາຄາ S", u"prices"})},
            {"cost", importWords({u"ຕົ້ນທຶນ", u"cost"})},
            {"trackStock", importWords({u"ຕິດຕາມສະຕັອກ", u"trackstock", u"track"})},
            {"stock", importWords({u"ສະຕັອກເລີ່ມຕົ້ນ", u"ສະຕັອກ", u"stock"})},
            {"lowStock", importWords({u"ແຈ້ງເຕືອນເມື່ອເຫຼືອ", u"lowstock", u"low"})},
            {"barcode", importWords({u"ບາໂຄດ", u"barcode"})},
            {"unit", importWords({u"ຫົວໜ່ວຍ", u"ຫົວຫນ່ວຍ", u"unit"})},
            {"expiry", importWords({u"ວັນໝົດອາຍຸ", u"ວັນຫມົດອາຍຸ", u"expiry"})},
    };
    const QSet<QString> categories(categoryValues.cbegin(), categoryValues.cend());
    // Not reset between sheets, and it need not be: a name enters it just before its row is
    // returned, so a sheet that yielded no rows has added nothing.
    QSet<QString> seen;
    return readImportSheets(sheets, columns, {QStringLiteral("name"), QStringLiteral("price")},
            [&](const QStringList &cells, qint64 rowNo,
                    const ImportColumns &cols) -> std::optional<ImportRow> {
                const auto cell = [&](const char *f) {
                    return sheetCell(cells, cols.value(QString::fromLatin1(f)));
                };
                ImportRow r;
                r.rowNo = rowNo;
                r.name = cell("name");
                // The sample rows of productImportTemplate start with this word, so they are
                // skipped even when the user leaves them in.
                if (r.name.isEmpty() || r.name.toLower().startsWith(u"ຕົວຢ່າງ"))
                    return std::nullopt;
                // Looks at the cell's text and not at the number read from it: an empty cell and a
                // typed 0 both give 0, but only the typed one is to be written by an update.
                for (const ImportColumn &c : columns)
                    if (!cell(c.field).isEmpty())
                        r.filled.insert(QString::fromLatin1(c.field));
                const auto number = [&](const char *f) { return sheetNumber(cell(f)).value_or(0); };
                // An amount past what money holds is refused on its row, not wrapped.
                bool pastMoney = false;
                // An overflow gives 0 and sets `pastMoney` instead of ending the import, so the
                // row is still listed with its error. The flag is shared by the three prices and
                // the cost.
                const auto money = [&](const char *f) {
                    try {
                        return base::Money::fromDouble(number(f), currency);
                    } catch (const base::MoneyOverflow &) {
                        pastMoney = true;
                        return base::Money::ofUnits(0, currency);
                    }
                };
                r.price = money("price");
                r.category = cell("category");
                r.priceL = money("priceL");
                r.priceS = money("priceS");
                // The cost keeps its fraction and does not pass through `money`, so its bound is
                // tested by hand, on the absolute value to cover negative costs as well. Past the
                // bound `r.cost` keeps its default.
                const UnitCost cost(number("cost"));
                if (std::abs(cost.perUnit()) > double(base::Money::kMaxUnits))
                    pastMoney = true;
                else
                    r.cost = cost;
                r.trackStock = sheetFlag(cell("trackStock"));
                r.stock = sheetWhole(number("stock"));
                r.lowStock = sheetWhole(number("lowStock"));
                // An empty cell reads as 0 and so gets 5, the default of ImportRow; the smallest
                // threshold kept is 1.
                if (r.lowStock < 1)
                    r.lowStock = 5;
                r.barcode = cell("barcode");
                r.unit = cell("unit");
                r.expiry = cell("expiry");

                // Tested before the price, since an overflowed price has been set to 0 and would
                // otherwise be reported as a wrong price.
                if (pastMoney)
                    r.error = base::MoneyOverflow().message();
                else if (!r.price.isPositive())
                    r.error = QStringLiteral("ລາຄາຂາຍບໍ່ຖືກຕ້ອງ");
                else if (r.category.isEmpty())
                    r.error = QStringLiteral("ບໍ່ໄດ້ໃສ່ໝວດໝູ່");
                else if (!categories.isEmpty() && !categories.contains(r.category))
                    r.error = QStringLiteral("ໝວດໝູ່ບໍ່ກົງ — ເລືອກໃໝ່");
                // Rows with errors leave their name in `seen` too. If row 2 is "Tea" without a
                // price and row 3 is "TEA" with one, row 2 keeps its price error and row 3 is
                // marked as the repeated name.
                const QString key = r.name.trimmed().toLower();
                if (seen.contains(key))
                    r.error = QStringLiteral("ຊື່ຊ້ຳໃນໄຟລ໌ນີ້");
                seen.insert(key);
                // When the barcode belongs to one stored product and the name to another, the
                // barcode's product is taken. A barcode that is not stored falls through to the
                // name.
                if (!r.barcode.isEmpty() && stored.idByBarcode.contains(r.barcode))
                    r.existingId = stored.idByBarcode.value(r.barcode);
                else if (stored.idByName.contains(key))
                    r.existingId = stored.idByName.value(key);
                return r;
            },
            unreadRows);
}

QList<ImportRow> parseStockRows(const QList<SheetTable> &sheets, const QHash<QString, Product> &stored,
        qint64 *unreadRows)
{
    const std::vector<ImportColumn> columns = {
            {"productId", importWords({u"ລະຫັດ(ຫ້າມແກ້)", u"ລະຫັດ", u"id"})},
            {"counted", importWords({u"ຈຳນວນນັບຈິງ", u"ນັບຈິງ", u"counted", u"count"})},
            {"name", importWords({u"ຊື່ສິນຄ້າ", u"ຊື່", u"name"})},
            {"current", importWords({u"ສະຕັອກປັດຈຸບັນ", u"ສະຕັອກ", u"current"})},
            {"category", importWords({u"ໝວດໝູ່", u"ຫມວດຫມູ່", u"category"})},
    };
    return readImportSheets(sheets, columns,
            {QStringLiteral("productId"), QStringLiteral("counted")},
            [&](const QStringList &cells, qint64 rowNo,
                    const ImportColumns &cols) -> std::optional<ImportRow> {
                const auto cell = [&](const char *f) {
                    return sheetCell(cells, cols.value(QString::fromLatin1(f)));
                };
                const QString id = cell("productId");
                const QString countText = cell("counted");
                if (id.isEmpty() || countText.isEmpty())
                    return std::nullopt; // left uncounted: not touched
                ImportRow r;
                r.rowNo = rowNo;
                r.productId = id;
                r.name = cell("name");
                r.category = cell("category");
                r.current = sheetWhole(sheetNumber(cell("current")).value_or(0));
                const std::optional<double> counted = sheetNumber(countText);
                // Set even when the text is no number, so the dereferences of `r.counted` below
                // are valid; the first check therefore asks `counted` and not `r.counted`.
                r.counted = sheetWhole(counted.value_or(0));
                // Letters would count as 0 and empty the shelf; an id or a product with
                // variants would fail, or count nothing, only when saving.
                const auto product = stored.constFind(id);
                // The test for an unknown id must stay ahead of the variants test, which
                // dereferences `product`.
                if (!counted)
                    r.error = QStringLiteral("ຈຳນວນນັບບໍ່ແມ່ນຕົວເລກ");
                else if (*r.counted < 0)
                    r.error = QStringLiteral("ຈຳນວນຕິດລົບ");
                else if (product == stored.cend())
                    r.error = QStringLiteral("ບໍ່ພົບສິນຄ້າລະຫັດນີ້");
                else if (!product->variants.isEmpty())
                    r.error = QStringLiteral("ສິນຄ້ານີ້ມີໄຊ/ສີ — ນັບໃນ ຈັດການໄຊ/ສີ");
                // With 12 in stock and 12 counted there is nothing to adjust; the row is listed,
                // but isReady is false until it is ticked.
                if (*r.counted == r.current)
                    r.selected = false;
                return r;
            },
            unreadRows);
}

QList<SheetTable> sheetTables(const Workbook &book)
{
    // Only columns with a header text can be read, so those are carried, packed side by side
    // in their order (at most kTableColumns of them); and at most kTableCells cells in all,
    // so a sheet of a million rows reaching far right costs no more than the rows could give.
    constexpr int kTableColumns = 64;
    constexpr qint64 kTableCells = 4'000'000;
    QList<SheetTable> out;
    out.reserve(qsizetype(book.sheets.size()));
    // Runs on across the sheets, so the bound holds for the whole workbook and an earlier sheet
    // can use up the room of a later one.
    qint64 cells = 0;
    for (const Sheet &sheet : book.sheets) {
        SheetTable table;
        table.name = sheet.name;
        QHash<int, int> packed; // sheet column -> carried column
        QStringList header;
        // Only a first stored row numbered 1 is a header. If the sheet's first stored row is 3,
        // `packed` stays empty and the loop below carries no rows.
        if (!sheet.rows.empty() && sheet.rows.front().rowNo == 1) {
            for (const SheetCell &c : sheet.rows.front().cells) {
                const QString text = cellText(&c.value);
                if (text.trimmed().isEmpty() || packed.size() == kTableColumns)
                    continue;
                // Headers in sheet columns 0, 3 and 7 become carried columns 0, 1 and 2, so a cell
                // of sheet column 7 lands in `texts[2]`.
                packed.insert(c.column, int(header.size()));
                header.append(text);
            }
        }
        table.rows.append(header);
        // Keeps `rowNos` parallel to `rows`: when rows 1, 2 and 5 are carried, rowNoAt(2) gives 5,
        // the number the user sees in the sheet.
        table.rowNos.append(1);
        for (const SheetRow &row : sheet.rows) {
            if (row.rowNo == 1)
                continue;
            QStringList texts;
            for (const SheetCell &c : row.cells) {
                const auto at = packed.constFind(c.column);
                if (at == packed.cend())
                    continue;
                const QString text = cellText(&c.value);
                if (text.isEmpty())
                    continue;
                // Pads up to the cell's own column, so gaps before it count towards the cell bound
                // while empty cells after the last text do not.
                while (texts.size() <= *at)
                    texts.append(QString());
                texts[*at] = text;
            }
            if (texts.isEmpty())
                continue;
            // Skips this row but goes on, as a shorter one may still fit: with 3,999,990 cells
            // carried, a row of 12 is left out and a later row of 8 is taken.
            if (cells + texts.size() > kTableCells) {
                ++table.rowsLeftOut;
                continue;
            }
            cells += texts.size();
            table.rows.append(std::move(texts));
            table.rowNos.append(row.rowNo);
        }
        out.append(std::move(table));
    }
    return out;
}

} // namespace core
