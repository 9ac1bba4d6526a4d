#pragma once

// The counter's cart: adding lines (merged by signature, serial lines never), quantities,
// removal and the totals, with the stock gate in front of every addition.
//
// Invariant: a tracked product without variants is never put in the cart beyond its stock
// without the gate being asked. The gate counts what the cart already holds of the product
// (its lines without a variant label, each quantity x unitQty) plus what is being added, for
// taps, scans and the plus button alike; so four taps on a product with 3 in stock ask the
// gate at the fourth. Lines with a variant label are limited by the variant picker instead.
// Value type; event-loop thread.

#include "core/sale/cart_item.h"

#include <QList>
#include <QString>

#include <functional>

namespace core {

// Asked when stock is short: the product's name and what is available; true stops the sale
// (the gate shows its own notice or warning).
using StockGate = std::function<bool(const QString &name, qint64 available)>;

// The gate's two behaviours: with negative stock off a shortage blocks, with it on it warns.
enum class GateAnswer { Block, Warn };
GateAnswer gateAnswer(bool allowNegativeStock);
// The 2-second warning when selling below zero is allowed.
QString stockWarningText(const QString &name, qint64 available);
// The out-of-stock notice's message; `canManageStock` is "stock.manage".
QString outOfStockMessage(const QString &name, qint64 available, bool canManageStock);

struct CartThbPart
{
    base::Money kip; // sum of the baht-priced lines' totals
    double baht = 0; // the same lines in baht
};

class Cart
{
public:
    const QList<CartItem> &lines() const { return _lines; }
    bool isEmpty() const { return _lines.isEmpty(); }

    // False when the gate stopped the line.
    bool add(const CartItem &line, const StockGate &gate);
    // +1 / -1 of the line buttons; 0 or less removes the line. An index outside does nothing.
    void changeQty(qsizetype index, qint64 change, const StockGate &gate);
    void remove(qsizetype index);
    void clear() { _lines.clear(); }
    void replace(QList<CartItem> lines) { _lines = std::move(lines); }

    // The plain sum of the lines' totals.
    base::Money total() const;
    // Lines of products priced in baht (priceForeign and priceM above 0).
    CartThbPart thbPart() const;
    // "= 40,000 ກີບ + 100 ບາດ" under the total of a kip shop with baht lines; empty otherwise.
    QString thbLine() const;

    // Stock units of `productId` the cart holds on lines without a variant label.
    qint64 heldUnits(const QString &productId) const;
    // Pieces of one variant of `productId` the cart holds (its lines with that variant label).
    qint64 heldVariantUnits(const QString &productId, const QString &variantLabel) const;

private:
    QList<CartItem> _lines;
};

} // namespace core
