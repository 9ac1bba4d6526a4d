#pragma once

// The counter's cart as a list model for the cart panel, the narrow layout's cart button and
// the flows that read the cart (paying, holding, sending to a table). The rules live in
// core::Cart and core::CounterCart; this model applies them, tells views which rows changed
// and turns the stock gate's answers into signals the screen shows: a refusal opens the
// out-of-stock notice, a warning shows the 2-second bar. Owned by the counter screen;
// event-loop thread.

#include "core/counter/barcode_lookup.h"
#include "core/counter/counter_cart.h"
#include "core/money/shop_finance.h"
#include "core/sale/sale_route.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace ui {

class CartModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // name and, when there is one, the size text in parentheses
        QuantityRole, // qint64
        UnitPriceTextRole, // the unit price as the product's amount text
        ToppingsRole, // the toppings' names joined with ","; empty without toppings
        AddOnToRole, // the product an add-on line belongs to; empty otherwise
        NoteRole,
        TotalRole, // double: the line total
        TotalTextRole, // the line total as the product's amount text
        CanRaiseRole, // bool: the line has a plus button (no serial number)
        ImeiRole,
    };

    // `finance` (the shop's, outliving the model) gives the base currency of new lines.
    explicit CartModel(const core::ShopFinance &finance, QObject *parent = nullptr);

    // The shop's money settings the cart's new lines are made in.
    const core::ShopFinance &finance() const { return _finance; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const core::CounterCart &state() const { return _state; }
    const QList<core::CartItem> &lines() const { return _state.cart.lines(); }
    bool isEmpty() const { return _state.cart.isEmpty(); }
    qsizetype count() const { return _state.cart.lines().size(); }
    // The plain sum of the line totals, and it as "#,###" with the currency sign.
    base::Money total() const { return _state.cart.total(); }
    QString totalText() const;
    // The baht line under the total; empty when it is not shown.
    QString thbLine() const { return _state.cart.thbLine(); }

    // With negative stock allowed the gate warns and lets the line in; otherwise it refuses.
    void setAllowNegativeStock(bool allow) { _allowNegativeStock = allow; }
    bool allowNegativeStock() const { return _allowNegativeStock; }

    // The catalogue that scans and routes read (the counter's product list).
    void setProducts(const QList<core::Product> &products) { _products = products; }
    const QList<core::Product> &products() const { return _products; }

    // A tap on a sellable card, `kind` being the product's category kind: a product that goes
    // straight in is added here; for every other route the screen opens the picker or the
    // options dialog, which hand their line to add().
    core::SaleRoute openProduct(const core::Product &product, const QString &kind);
    // A scanned code (wedge or scan sheet): what it added, or what the screen must open or say.
    core::ScanOutcome addByBarcode(const QString &code);

    // Adds a line (merged with an equal one unless it carries a serial number); false when the
    // stock gate stopped it.
    bool add(const core::CartItem &line);
    // The line buttons: +1 / -1; 0 or less removes the line. A row outside does nothing.
    void changeQty(int row, qint64 change);
    void remove(int row);
    // Empties the cart and forgets its queue numbers, table round, pulled bills and held bill;
    // pulled bills it forgets are told by pullsDropped, so their tables get them back.
    void clear();
    // The cart's lines replaced (a held bill loaded back); the rest of the state stays.
    void replaceLines(QList<core::CartItem> lines);
    // A business document pulled back: lines replaced and the held bill forgotten.
    void pullDocument(QList<core::CartItem> lines);

    const std::optional<core::HoldTicket> &activeHold() const { return _state.activeHold; }
    void setActiveHold(std::optional<core::HoldTicket> hold);
    qint64 reservedQueueNo() const { return _state.reservedQueueNo; }
    void setReservedQueueNo(qint64 no) { _state.reservedQueueNo = no; }
    qint64 previewQueueNo() const { return _state.previewQueueNo; }
    void setPreviewQueueNo(qint64 no) { _state.previewQueueNo = no; }
    const QString &roundTable() const { return _state.roundTable; }
    const QHash<QString, qint64> &roundSent() const { return _state.roundSent; }
    void setRound(QString table, QHash<QString, qint64> sent);
    // A table's bill pulled into the cart, beside any pulled before.
    void addPull(core::TablePullMark pull) { _state.pulls << std::move(pull); }
    // Forgets the pulled bills without clearing the cart (its lines were replaced), telling
    // them by pullsDropped.
    void dropPulls();

    // The gate as core::Cart asks it: true stops the sale. Also used by flows that check
    // stock before they build a line (scans of a variant short of stock).
    bool stockBlocks(const QString &name, qint64 available);

Q_SIGNALS:
    // Any change of the lines: count, totals and the customer display follow it.
    void cartChanged();
    // The gate refused: the screen opens the out-of-stock notice (core::outOfStockMessage).
    void stockRefused(const QString &name, qint64 available);
    // Selling below zero: the warning-coloured bar for 2 seconds.
    void stockWarning(const QString &text);
    void activeHoldChanged();
    // clear() forgot these pulled bills.
    void pullsDropped(const core::TablePullMarks &pulls);

private:
    core::StockGate gate();
    // Makes `next` the cart, telling views the rows that changed.
    void commit(core::Cart next, int removedRow = -1);

    const core::ShopFinance &_finance;
    core::CounterCart _state;
    bool _allowNegativeStock = false;
    QList<core::Product> _products;
};

} // namespace ui
