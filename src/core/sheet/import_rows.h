#pragma once

// The rows of a product sheet and of a stock-count sheet, with their checks. The first sheet
// that has the mode's headers and yields a row is read, at most 1000 collected rows of it.
// Pure functions over sheets already read; any thread.

#include "core/catalogue/product.h"
#include "core/sheet/import_row.h"
#include "core/sheet/workbook_reader.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace core {

constexpr int kImportRowLimit = 1000;

// The shop's stored products by trimmed, lower-cased name and by trimmed barcode, a later
// product of one key replacing an earlier.
struct ImportLookup
{
    QHash<QString, QString> idByName;
    QHash<QString, QString> idByBarcode;

    static ImportLookup of(const QList<Product> &products);
    // One stored product, after those already added.
    void add(const QString &id, const QString &name, const QString &barcode);
};

// Sample rows ("ຕົວຢ່າງ…") and rows without a name are passed over. Prices are read as money
// in `currency`, the shop's, rounded once. Checks in order (no price or cost past what money
// holds, price above 0, a category, one of `categoryValues` when the shop has any); a name
// met earlier in the sheet, letter case aside, replaces any of them with "ຊື່ຊ້ຳໃນໄຟລ໌ນີ້". A
// row matches a stored product by barcode first, then by name.
// `unreadRows`, when given, gets how many non-empty rows of the sheet read were left after
// the limit.
QList<ImportRow> parseProductRows(const QList<SheetTable> &sheets, const ImportLookup &stored,
        const QStringList &categoryValues, const QString &currency, qint64 *unreadRows = nullptr);

// Rows without an id or a count are passed over. Errors: a count below 0, a count that is no
// number, an id no stored product has, a product with variants (counted per variant). A count
// equal to the sheet's current stock is listed unticked. `stored`: the shop's products by id.
QList<ImportRow> parseStockRows(const QList<SheetTable> &sheets, const QHash<QString, Product> &stored,
        qint64 *unreadRows = nullptr);

// The sheets of a workbook in the plain form the rows are read from: each stored row's cells
// as texts (cellText), row 1 first (an empty header when the sheet stores none).
QList<SheetTable> sheetTables(const Workbook &book);

} // namespace core
