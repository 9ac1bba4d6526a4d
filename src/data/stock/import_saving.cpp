/*
 * Turns parsed spreadsheet rows into catalogue writes or stock movements. The read methods supply
 * what the rows are matched against; the two save methods then take the matched rows, drop those
 * not ready, and work through the rest in a single transaction. An exception leaves that
 * transaction and the method together, so a caller gets either the full counts or an error, and
 * never partial figures. Both saves label stock changes with the same reason and user.
 */
#include "data/stock/import_saving.h"

#include "core/common/date_time.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"
#include "local_core/store/catalogue_store.h"

namespace data {

// The first text is for the person importing and names the row and the cause; the second is the
// technical one and carries the row number only.
ImportSaveError::ImportSaveError(qint64 rowNo, const QString &why)
    : base::Error(QStringLiteral("ບັນທຶກບໍ່ໄດ້ — ແຖວ %1: %2").arg(rowNo).arg(why),
            QStringLiteral("import row %1").arg(rowNo))
    , _rowNo(rowNo)
{ }

QString ImportSaving::countReason()
{
    return QStringLiteral("ນັບສະຕັອກຈິງ (ປັບ) — ນຳເຂົ້າ Excel");
}

QString ImportSaving::countUser()
{
    return QStringLiteral("Excel");
}

ImportSaving::ImportSaving(PosRepository &repo)
    : _repo(repo)
{ }

QList<core::Product> ImportSaving::storedProducts(const QString &currency)
{
    const std::vector<core::Product> all =
            _repo.catalogue().loadProducts(currency, PosRepository::Ingredients::Include);
    return QList<core::Product>(all.cbegin(), all.cend());
}

QHash<QString, core::Product> ImportSaving::storedById(const QString &currency)
{
    QHash<QString, core::Product> out;
    // Should two products share an id, the later one replaces the earlier.
    for (const core::Product &p : storedProducts(currency))
        out.insert(p.id, p);
    return out;
}

core::ImportLookup ImportSaving::lookup()
{
    core::ImportLookup out;
    for (const local_core::ProductKeys &k : _repo.catalogue().productKeys())
        out.add(k.id, k.name, k.barcode);
    return out;
}

ImportSaving::ProductResult ImportSaving::saveProducts(
        const QList<core::ImportRow> &rows, DuplicatePolicy policy, Rights rights)
{
    ProductResult result;
    // The policy actually applied is returned with the counts, so the caller can tell that an
    // update became a skip.
    result.policy = policy == DuplicatePolicy::Update && !rights.edit ? DuplicatePolicy::Skip
                                                                      : policy;
    // Pointers into the caller's list, valid because `rows` outlives this call and is not changed.
    QList<const core::ImportRow *> ready;
    for (const core::ImportRow &r : rows)
        if (r.isReady())
            ready.append(&r);
    // Tested ahead of the rights, so an import without ready rows is reported as empty and not as
    // refused.
    if (ready.isEmpty())
        return result;
    // The right to add is required for the whole save, even where its rows would only update or be
    // skipped.
    if (!rights.add) {
        result.refused = true;
        return result;
    }
    ProductResult counts = result;
    _repo.atomically([&] {
        for (const core::ImportRow *r : ready) {
            const auto has = [r](const char *field) {
                return r->filled.contains(QString::fromLatin1(field));
            };
            // Under the Add policy a matched row passes both tests and is saved as a new product
            // below.
            if (r->existingId && counts.policy == DuplicatePolicy::Skip) {
                ++counts.skipped;
                continue;
            }
            if (r->existingId && counts.policy == DuplicatePolicy::Update) {
                // Read inside the transaction, since the match was made earlier and the product
                // may be gone by now.
                const std::optional<core::Product> stored =
                        _repo.catalogue().productById(*r->existingId, r->price.currency());
                if (!stored)
                    throw ImportSaveError(r->rowNo, QStringLiteral("ບໍ່ພົບສິນຄ້າທີ່ຈະແກ້ໄຂ"));
                // Starting from the stored product keeps the fields a sheet has no column for.
                core::Product p = *stored;
                p.name = r->name;
                p.category = r->category;
                p.priceM = r->price;
                if (has("priceL"))
                    p.priceL = r->priceL;
                if (has("priceS"))
                    p.priceS = r->priceS;
                if (has("cost"))
                    p.cost = r->cost;
                if (has("trackStock"))
                    p.trackStock = r->trackStock;
                if (has("lowStock"))
                    p.lowStockThreshold = r->lowStock;
                if (has("barcode"))
                    p.barcode = r->barcode;
                if (has("unit"))
                    p.unit = r->unit;
                if (has("expiry"))
                    p.expiryDate = r->expiry;
                double stockChange = 0;
                // The sheet gives a level but the save takes a difference. Stored 12 and sheet 20
                // give +8. If the product is untracked once the sheet's own tracking cell is
                // applied, the target is 0 and the change is -12. Without a stock cell the change
                // stays 0.
                if (has("stock"))
                    stockChange = (p.trackStock ? double(r->stock) : 0.0) - stored->stock;
                // A stock column in an update is a count of the product.
                _repo.catalogue().saveProduct(p, stockChange, {}, {countReason(), countUser()});
                ++counts.updated;
                continue;
            }
            // A new product has no stored values to protect, so the row's fields are taken whether
            // or not the sheet filled them.
            core::Product p(QString(), r->name, r->price, r->category, QString());
            p.priceL = r->priceL;
            p.priceS = r->priceS;
            p.cost = r->cost;
            p.trackStock = r->trackStock;
            p.stock = r->trackStock ? double(r->stock) : 0.0;
            p.lowStockThreshold = r->lowStock;
            p.barcode = r->barcode;
            p.unit = r->unit;
            p.expiryDate = r->expiry;
            p.isCheese = false;
            p.isAvailable = true;
            try {
                _repo.catalogue().saveNewProduct(p);
            } catch (const std::exception &e) {
                // Rethrown with the row number so the person can find the row; leaving the lambda
                // by exception is also what undoes the rows already written.
                throw ImportSaveError(r->rowNo, QString::fromUtf8(e.what()));
            }
            ++counts.added;
        }
    });
    return counts;
}

ImportSaving::CountResult ImportSaving::saveCounts(const QList<core::ImportRow> &rows)
{
    const core::DateTime at = core::DateTime::now(_repo.clock()); // one date for the save
    StockBook book(_repo, countUser());
    CountResult c;
    _repo.atomically([&] {
        for (const core::ImportRow &r : rows) {
            // Such rows appear in neither count.
            if (!r.isReady() || !r.productId)
                continue;
            // A row without a count falls back to the sheet's own figure and is skipped by the
            // next test.
            const qint64 counted = r.counted.value_or(r.current);
            // Decided from the sheet before the store is read. With 10 on the sheet and 10
            // counted, a product now stored at 9 is left at 9.
            if (counted == r.current) {
                ++c.skipped; // the sheet says nothing changed
                continue;
            }
            const std::optional<RepositoryStock::StoredStock> stored =
                    _repo.stock().storedStock(*r.productId);
            if (!stored)
                throw ImportSaveError(r.rowNo, QStringLiteral("ບໍ່ພົບສິນຄ້າລະຫັດນີ້"));
            // The store may have reached the counted figure since the sheet was taken, and a
            // movement of zero would add nothing.
            if (double(counted) == stored->stock) {
                ++c.skipped;
                continue;
            }
            // The change runs from the stored stock, not the sheet's. Sheet 10, stored 9 after a
            // sale and counted 8 give a movement of -1 from 9.
            StockMovement m(*r.productId, r.name, double(counted) - stored->stock, stored->stock,
                    countReason(), countUser());
            // Replaces the movement's own time so that the whole save shares one.
            m.at = at;
            book.record(m);
            ++c.adjusted;
        }
    });
    return c;
}

} // namespace data
