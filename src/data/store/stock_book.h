#pragma once

// Stock changes of sales, bill edits, voids and back-dated sales, each recorded as a movement
// document of the shop's "stock_movements". One rule decides what a line moves (its recipes,
// else its variant, else the product by its pack size) and one writer stores the movements.
//
// Invariants (cited as "invariant N"):
//  1. A movement's previousStock is the product's stock as stored when that movement is
//     written, so the movements of one product chain: two lines of one sale that use the
//     same ingredient give two movements, the second starting where the first ended.
//  2. Every change is one stock write and its one movement (and whatever the writer records
//     alongside, such as its audit entry) in one transaction: a failed movement leaves the
//     stock as it was. A caller that needs several changes all or none runs them inside
//     PosRepository::atomically.
//
// Borrows the repository, which must outlive it; event-loop thread.

#include "core/common/date_time.h"
#include "core/money/unit_cost.h"
#include "core/sale/cart_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace data {

class PosRepository;

// One stock movement document.
struct StockMovement
{
    QString productId;
    QString productName;
    double stockChange = 0; // signed; positive puts stock back
    std::optional<double> previous; // none: the document carries no previousStock/newStock
    QString reason;
    QString user;
    std::optional<core::UnitCost> cost; // a restock's cost per piece; written only when above 0
    QString supplier; // a restock's supplier; written only when given
    std::optional<core::DateTime> at; // none: now; a stock count gives all its movements one
    QString docId; // empty: a new id

    StockMovement() = default;
    StockMovement(QString productId, QString productName, double stockChange,
            std::optional<double> previous, QString reason, QString user)
        : productId(std::move(productId))
        , productName(std::move(productName))
        , stockChange(stockChange)
        , previous(previous)
        , reason(std::move(reason))
        , user(std::move(user))
    { }
};

class StockBook
{
public:
    // The reasons callers give.
    static QString saleReason(); // "ຂາຍອອກ (Sale)"
    static QString editBackReason(); // "ແກ້ໄຂບິນ (ຄືນ)"
    static QString editOutReason(); // "ແກ້ໄຂບິນ (ຕັດ)"
    static QString voidReason(const QString &why); // "ຍົກເລີກບິນ (Void): " + why

    // `user` is the acting name written as each movement's userId.
    StockBook(PosRepository &repo, QString user);

    // Stores the movement under its docId, else a new id (previousStock and newStock only
    // with `previous`).
    // Whole amounts are written as integers, fractions as reals.
    static void write(PosRepository &repo, const StockMovement &movement);

    // One recorded change of a product's stock: the stock moves by `movement.stockChange`,
    // `alongside` runs (the writer's audit entry, a cost update), and the movement is
    // written, in one transaction (invariant 2). With `movement.previous` none the stored
    // stock is taken (invariant 1), 0 for a product the store does not hold. The movement's
    // userId is `movement.user`, or this book's user when that is empty. Nothing for an
    // empty product id or a zero change.
    void record(StockMovement movement, const std::function<void()> &alongside = {});

    // Changes the product's stock by `stockChange` and writes its movement (invariant 1);
    // `fallbackPrevious` stands for the stored stock of a product the store does not hold.
    void move(const QString &productId, const QString &productName, double stockChange,
            const QString &reason, double fallbackPrevious = 0);

    // Each ingredient of `recipe` by its quantity for `size` times `quantity` (negative takes
    // out); every movement's reason is `reason`, ": " and `ownerName`.
    void deductRecipe(const QList<core::RecipeLine> &recipe, const QString &size,
            qint64 quantity, const QString &ownerName, const QString &reason);
    // The recipes of the line's toppings, then the product's own; true when the product has
    // a recipe (the toppings' recipes are applied either way).
    bool applyRecipeStock(const core::CartItem &line, qint64 delta, const QString &reason);
    // The variant labelled `variantLabel` of the stored product by `delta`, saved with the
    // product; false, changing nothing, when the product or the variant is not found.
    bool adjustVariantStock(const QString &productId, const QString &variantLabel, qint64 delta,
            const QString &productName, const QString &reason);
    // What `delta` sold units of the line move: recipes, else the variant, else a tracked
    // product by delta x unitQty, else nothing. Serial units are the caller's.
    void applyLine(const core::CartItem &line, qint64 delta, const QString &reason);

    // The movements this book makes from now on are the sale `orderId`'s own (its stock out,
    // its void or its edit), and say so to the server.
    StockBook &forSale(QString orderId)
    {
        _sale = std::move(orderId);
        return *this;
    }

    // The movements this book makes from now on are the one change `changeId` of the shop,
    // made once whichever device makes it (a delivery order's payment): each device names
    // them alike, by the change and the count of changes of the product or variant within
    // it, so the server keeps the first device's and the others' are taken as it; their
    // documents too have ids of the change, so the history holds them once.
    StockBook &once(QString changeId)
    {
        _once = std::move(changeId);
        return *this;
    }

    // The products whose stock this book changed.
    const QSet<QString> &touched() const { return _touched; }

private:
    PosRepository &_repo;
    QString _user;
    QString _sale;
    QString _once;
    QHash<QString, int> _onceCounts; // changes made of each product or variant under _once
    QSet<QString> _touched;

    // The name of the next change of the product or variant under _once; empty without.
    QString nextOnce(const QString &productId, const QString &variantLabel);
    // write(), under the document id of the change `once` when there is one.
    void writeOnce(const StockMovement &m, const QString &variantLabel, const QString &once);
};

} // namespace data
