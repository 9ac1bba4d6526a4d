#pragma once

// Saving the rows of a spreadsheet import: products added or updated, or a shelf count set
// with one stock movement per changed product. A save writes all its ready rows or none: one
// transaction over the whole save, re-reading each stored product inside it, so a failure
// at any row (a product deleted meanwhile) leaves the store as it was and saving again after
// fixing writes each row once.
//
// Borrows the repository, which must outlive it; event-loop thread.

#include "base/error.h"
#include "core/catalogue/product.h"
#include "core/sheet/import_row.h"
#include "core/sheet/import_rows.h"

#include <QHash>
#include <QList>

namespace data {

class PosRepository;

// A row the save could not write; nothing of the save was kept.
class ImportSaveError : public base::Error
{
public:
    ImportSaveError(qint64 rowNo, const QString &why);
    qint64 rowNo() const { return _rowNo; }

private:
    qint64 _rowNo;
};

class ImportSaving
{
public:
    enum class DuplicatePolicy { Skip, Update, Add };
    // What the person at the till may do ("product.add", "product.edit").
    struct Rights
    {
        bool add = false;
        bool edit = false;
    };
    struct ProductResult
    {
        int added = 0;
        int updated = 0;
        int skipped = 0;
        DuplicatePolicy policy = DuplicatePolicy::Skip; // "update" without the edit right: skip
        bool refused = false; // no right to add: nothing was written
    };
    struct CountResult
    {
        int adjusted = 0;
        int skipped = 0;
    };

    static QString countReason(); // "ນັບສະຕັອກຈິງ (ປັບ) — ນຳເຂົ້າ Excel"
    static QString countUser(); // "Excel"

    explicit ImportSaving(PosRepository &repo);

    // The shop's products, ingredients included, as the rows are matched against them, read
    // in `currency`, the shop's.
    QList<core::Product> storedProducts(const QString &currency);
    QHash<QString, core::Product> storedById(const QString &currency);
    // What product rows are matched against: the stored products by name and barcode, read
    // from the store's columns without decoding a product.
    core::ImportLookup lookup();

    // The ready rows as new products, or as updates of their matched product under
    // "update". An update writes name, category and price, and each other field only where
    // the sheet had a cell for it (an empty cell never wipes a stored barcode or stock); its
    // stock moves as a change from the stored stock.
    ProductResult saveProducts(const QList<core::ImportRow> &rows, DuplicatePolicy policy,
            Rights rights);
    // Each ready row's product set to its count by one movement from the stored stock (a sale
    // since the sheet was taken counts), all movements under one date. A count equal to the
    // stored stock or to the sheet's current figure is skipped.
    CountResult saveCounts(const QList<core::ImportRow> &rows);

private:
    PosRepository &_repo;
};

} // namespace data
