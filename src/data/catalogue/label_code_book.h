#pragma once

// Barcode label lines of products with their missing codes made and stored: the codes made
// for one call go to the store in one transaction, which re-reads every product it writes and
// fills in only codes still blank there, so a code stored meanwhile (by another device or a
// product edit) is never overwritten and stock is never touched; the lines then carry the
// stored code, not the one made here. A made code is checked against every barcode of the shop
// (products, variants, pack units) so a scan never finds two.
//
// Borrows the repository, which must outlive it; event-loop thread.

#include "core/catalogue/lists/label_items.h"

#include <QList>

namespace data {

class PosRepository;

class LabelCodeBook
{
public:
    explicit LabelCodeBook(PosRepository &repo);

    // The lines of `products` (taken as given, in order); throws when the store refuses the
    // codes, and then nothing was written and no lines are returned. Prices are money in
    // `currency`, the shop's.
    QList<core::LabelItem> ensureAndBuild(const QList<core::Product> &products,
            core::LabelCopyMode mode, int count, const QString &currency);

private:
    PosRepository &_repo;
};

} // namespace data
