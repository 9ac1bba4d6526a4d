/*
 * Exposes the sale's cart as a flat list model and tells views and listeners what changed.
 * Additions, scans and quantity changes run on a copy of the cart with a stock gate; commit() then
 * swaps the copy in and announces the matching row change. Removal, clearing and whole
 * replacements act on the held state directly inside their own model notifications. The same state
 * also holds the active hold, the table pull marks and the round already sent.
 */
#include "ui/cart/cart_model.h"

#include "base/money.h"
#include "core/catalogue/product_labels.h"
#include "core/money/shop_currency.h"

#include <QStringList>

#include <utility>

namespace ui {

CartModel::CartModel(const core::ShopFinance &finance, QObject *parent)
    : QAbstractListModel(parent)
    , _finance(finance)
{ }

// A valid parent has no children, which is what makes the list flat for Qt's views.
int CartModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_state.cart.lines().size());
}

QVariant CartModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are invalid, out of range or have a parent, so at() below stays within
    // the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const core::CartItem &l = _state.cart.lines().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: {
        const QString size = l.sizeText();
        // A product "Latte" with size text "L" reads "Latte (L)"; without a size the name stands
        // alone.
        return size.isEmpty() ? l.product.name : l.product.name + QStringLiteral(" (") + size + u')';
    }
    case QuantityRole:
        return l.quantity;
    case UnitPriceTextRole:
        return core::productAmountText(l.product, l.unitPrice());
    case ToppingsRole: {
        QStringList names;
        for (const core::Product &t : l.toppings)
            names << t.name;
        return names.join(u',');
    }
    case AddOnToRole:
        return l.addOnTo;
    case NoteRole:
        return l.note;
    case TotalRole:
        return l.totalPrice.toDouble();
    case TotalTextRole:
        return core::productAmountText(l.product, l.totalPrice);
    // Tells the view whether to offer a plus: a line carrying an imei does not get one.
    case CanRaiseRole:
        return l.imei.isEmpty();
    case ImeiRole:
        return l.imei;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartModel::roleNames() const
{
    // This map replaces Qt's default names, so a role added to data() needs an entry here before
    // QML can use it by name.
    return {{TitleRole, "title"}, {QuantityRole, "quantity"}, {UnitPriceTextRole, "unitPriceText"},
            {ToppingsRole, "toppings"}, {AddOnToRole, "addOnTo"}, {NoteRole, "note"},
            {TotalRole, "total"}, {TotalTextRole, "totalText"}, {CanRaiseRole, "canRaise"},
            {ImeiRole, "imei"}};
}

QString CartModel::totalText() const
{
    return total().format() + u' ' + _finance.sign();
}

// Returns true to refuse. It is called while the rules work on a copy, so slots run directly by
// these signals still see the cart as it was.
bool CartModel::stockBlocks(const QString &name, qint64 available)
{
    if (core::gateAnswer(_allowNegativeStock) == core::GateAnswer::Block) {
        Q_EMIT stockRefused(name, available);
        return true;
    }
    Q_EMIT stockWarning(core::stockWarningText(name, available));
    return false;
}

core::StockGate CartModel::gate()
{
    // The returned function holds a bare pointer to this model and must not outlive it; the
    // callers here use it only during one call.
    return [this](const QString &name, qint64 available) { return stockBlocks(name, available); };
}

void CartModel::commit(core::Cart next, int removedRow)
{
    // Views hear of an insertion or removal before it happens, so the rules run on a copy and
    // the difference is reported here. Additions append or grow one line; a quantity change
    // grows, shrinks or removes its own line.
    const QList<core::CartItem> &old = _state.cart.lines();
    // Both sizes are taken before any move, because old refers to the held cart and no longer
    // describes the former lines after it. Going from 3 lines to 4 reports an insertion at row 3,
    // so a new line has to be appended.
    const qsizetype before = old.size();
    const qsizetype after = next.lines().size();
    if (after == before + 1) {
        beginInsertRows({}, int(before), int(before));
        _state.cart = std::move(next);
        // Without a known row, a cart one line shorter falls through to the full reset.
        endInsertRows();
    } else if (after == before - 1 && removedRow >= 0) {
        beginRemoveRows({}, removedRow, removedRow);
        _state.cart = std::move(next);
        endRemoveRows();
    } else if (after == before) {
        // Looks for the first line whose quantity or total differs and reports only that one. A
        // change that leaves both alike, such as a new note, counts as no change and the copy is
        // dropped.
        qsizetype row = 0;
        while (row < before && next.lines()[row].quantity == old[row].quantity
                && next.lines()[row].totalPrice == old[row].totalPrice)
            ++row;
        if (row == before)
            return; // nothing changed (a refused plus)
        _state.cart = std::move(next);
        Q_EMIT dataChanged(index(int(row)), index(int(row)));
    } else {
        beginResetModel();
        _state.cart = std::move(next);
        endResetModel();
    }
    Q_EMIT cartChanged();
}

// A refusal discards the copy, so the held cart and the views stay untouched.
bool CartModel::add(const core::CartItem &line)
{
    core::Cart next = _state.cart;
    if (!next.add(line, gate()))
        return false;
    commit(std::move(next));
    return true;
}

// Only the straight route adds a line here; for other routes the caller acts on the returned
// value. The route comes back as Straight even if the stock gate refused the line, which
// stockRefused reports.
core::SaleRoute CartModel::openProduct(const core::Product &product, const QString &kind)
{
    const core::SaleRoute route = core::saleRoute(product, kind, _products);
    if (route == core::SaleRoute::Straight)
        add(core::straightLine(product, _finance.code()));
    return route;
}

core::ScanOutcome CartModel::addByBarcode(const QString &code)
{
    core::Cart next = _state.cart;
    const core::ScanOutcome out =
            core::addByBarcode(next, _products, code, gate(), _finance.code());
    // Any other outcome leaves the held cart as it was, and the caller learns the reason from the
    // result.
    if (out.kind == core::ScanOutcome::Kind::Added)
        commit(std::move(next));
    return out;
}

void CartModel::changeQty(int row, qint64 change)
{
    if (row < 0 || row >= rowCount())
        return;
    core::Cart next = _state.cart;
    next.changeQty(row, change, gate());
    // The row is passed on so that a line falling out of the cart can be reported as a single
    // removal.
    commit(std::move(next), row);
}

void CartModel::remove(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    _state.cart.remove(row);
    endRemoveRows();
    Q_EMIT cartChanged();
}


// The hold flag and the pull marks are saved before the state is wiped, and signals go out after
// the reset, so listeners find the cart already empty.
void CartModel::clear()
{
    const bool hadHold = _state.activeHold.has_value();
    const core::TablePullMarks pulls = _state.pulls;
    beginResetModel();
    _state.clear();
    endResetModel();
    Q_EMIT cartChanged();
    if (hadHold)
        Q_EMIT activeHoldChanged();
    if (!pulls.isEmpty())
        Q_EMIT pullsDropped(pulls);
}

void CartModel::dropPulls()
{
    // The marks are emptied before the signal, so a slot that calls back finds none and a second
    // call emits nothing.
    const core::TablePullMarks pulls = std::exchange(_state.pulls, {});
    if (!pulls.isEmpty())
        Q_EMIT pullsDropped(pulls);
}

// Swaps only the lines; the hold, pull marks and round are left alone.
void CartModel::replaceLines(QList<core::CartItem> lines)
{
    beginResetModel();
    _state.cart.replace(std::move(lines));
    endResetModel();
    Q_EMIT cartChanged();
}

void CartModel::pullDocument(QList<core::CartItem> lines)
{
    const bool hadHold = _state.activeHold.has_value();
    beginResetModel();
    _state.pullDocument(std::move(lines));
    endResetModel();
    Q_EMIT cartChanged();
    if (hadHold)
        Q_EMIT activeHoldChanged();
}

void CartModel::setActiveHold(std::optional<core::HoldTicket> hold)
{
    _state.activeHold = std::move(hold);
    Q_EMIT activeHoldChanged();
}

// Emits no signal, so nothing that listens to the model is told of a new round.
void CartModel::setRound(QString table, QHash<QString, qint64> sent)
{
    _state.roundTable = std::move(table);
    _state.roundSent = std::move(sent);
}

} // namespace ui

#include "moc_cart_model.cpp"
