#pragma once

// One data row of an import sheet after reading, and the plain form a sheet is read from: each
// sheet a name and its rows of cell texts, the first row its headers. The workbook reader gives
// sheets in this form; rows, checks and saving never see the file. Value types; any thread.

#include "base/money.h"
#include "core/money/unit_cost.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

enum class ImportMode { Products, Stock };

struct SheetTable
{
    QString name;
    QList<QStringList> rows; // rows[0]: the header row; a short row reads as empty cells
    // The sheet's own number of each row, where rows were left out between them (a workbook
    // stores only rows with cells); empty: rows[i] is row i + 1.
    QList<qint64> rowNos;
    // Non-empty rows of the sheet not carried here (past the bound of sheetTables).
    qint64 rowsLeftOut = 0;

    qint64 rowNoAt(qsizetype i) const { return i < rowNos.size() ? rowNos[i] : qint64(i + 1); }
};


struct ImportRow
{
    qint64 rowNo = 0; // the header row is 1, so the first data row is 2
    QString name;
    QString category;
    // In the shop's currency, rounded once from the cell; a cost per piece keeps its fraction.
    base::Money price;
    base::Money priceL;
    base::Money priceS;
    UnitCost cost;
    bool trackStock = false;
    qint64 stock = 0;
    qint64 lowStock = 5;
    QString barcode;
    QString unit;
    QString expiry;
    std::optional<QString> productId;
    qint64 current = 0;
    std::optional<qint64> counted;
    std::optional<QString> error;
    std::optional<QString> existingId;
    bool selected = true;
    // The fields whose column the sheet has and whose cell is not empty ("barcode", "stock",
    // ...): an update writes only these besides name, category and price.
    QSet<QString> filled;

    bool isReady() const { return selected && !error; }
};

// How many rows the screen shows with an error, and matched without one.
int importErrorCount(const QList<ImportRow> &rows);
int importDuplicateCount(const QList<ImportRow> &rows);

} // namespace core
