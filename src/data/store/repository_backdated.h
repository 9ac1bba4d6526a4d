#pragma once

// The back-dated sales of one shop's repository (data/store/pos_repository.h): a sale booked
// at a past time with its stock, and its void. Each is one transaction over the orders and
// stock areas and the stock ledger. Owned by its repository, reached as `repo.backdated()`;
// event-loop thread only.

#include "data/store/repository_area.h"

#include <QList>
#include <QString>

namespace core {
struct CartItem;
} // namespace core

namespace data {

struct BackDatedSale;
class StockBook;

class RepositoryBackdated : public RepositoryArea
{
public:
    explicit RepositoryBackdated(PosRepository &repo)
        : RepositoryArea(repo)
    { }

    // Saves the sale as a new order with a "BKD-" id at `sale.when`, then deducts its stock
    // line by line when asked; returns the order id.
    QString saveBackdatedSale(const BackDatedSale &sale);
    // Applies `amount` sold units of the line to stock (negative takes out) and writes one
    // "stock_movements" document per change.
    void applyBackdatedStock(
            const core::CartItem &item, qint64 amount, const QString &reason, const QString &user);
    // Voids the back-dated bill `orderId` and, when its stock was deducted, puts each of
    // `lines` back, in one transaction. False when the stored bill is voided already (nothing
    // is put back twice); throws when the bill is not stored or a write fails.
    bool voidBackdatedSale(const QString &orderId, const QList<core::CartItem> &lines,
            bool stockWasDeducted, const QString &staffName);

private:
    // One back-dated line's stock by `amount` sold units (negative takes out).
    void moveBackdatedLine(StockBook &book, const core::CartItem &item, qint64 amount,
            const QString &reason, const QString &user);
};

} // namespace data
