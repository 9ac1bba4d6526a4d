/*
 * Keeps the stock screen's state from two live watches, one on the shop's products and one on its
 * movements, together with the filters chosen for each. A snapshot replaces the stored list,
 * clears that list's error and emits a signal; a failed watch sets the error and leaves the last
 * list in place, so both can be present at once. Filtered lists and the summary are not stored but
 * worked out from the last snapshot on each call, so a view has to ask again after a signal.
 */
#include "core/stock/stock_room_model.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/catalogue/categories/category_list.h"
#include "core/catalogue/lists/expiry_overview.h"
#include "core/docstore/watch/query_watch.h"
#include "core/shop/shop_prefs.h"
#include "core/staff/perms.h"

#include <QPointer>

namespace core {

StockRoomRights StockRoomRights::of(const Perms &perms)
{
    StockRoomRights r;
    r.manage = perms.can(QStringLiteral("stock.manage"));
    r.profit = perms.can(QStringLiteral("report.profit"));
    r.add = perms.can(QStringLiteral("product.add"));
    r.edit = perms.can(QStringLiteral("product.edit"));
    return r;
}

namespace {

// Rethrows the error to get its type back: a std::exception gives its own text, anything else the
// fixed one. `error` must hold an exception.
QString stockRoomErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return base::errorText(e);
    } catch (...) {
    }
    return QStringLiteral("ອ່ານຂໍ້ມູນບໍ່ໄດ້");
}

} // namespace

StockRoomModel::StockRoomModel(QString shopId, StockRoomSource &source, const base::Clock &clock,
        QString currency, QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _currency(std::move(currency))
    , _clock(clock)
    , _categories(defaultCategories())
{
    // Each watch has its own try block, so one that can't start doesn't keep the other from
    // running. The error is only stored here, without a signal, since nothing can be connected to
    // the model before its constructor ends.
    try {
        _productWatch = source.watchProducts(_shopId);
        _productListener = _productWatch->listen(
                this, [this](const QuerySnapshot &s) { onProducts(s); },
                [this](std::exception_ptr error) {
                    _productError = stockRoomErrorText(error);
                    Q_EMIT productsChanged();
                });
    } catch (const std::exception &e) {
        _productError = base::errorText(e);
    }
    try {
        _moveWatch = source.watchMovements(_shopId, movementLimit);
        _moveListener = _moveWatch->listen(
                this,
                [this](const QuerySnapshot &s) {
                    // The documents are kept as read, in the snapshot's order; filterStockMoves
                    // turns them into cards and doesn't sort them.
                    QList<base::Json> docs;
                    docs.reserve(s.size());
                    for (const QueryDocumentSnapshot &doc : s.docs())
                        docs.append(doc.data());
                    _moves = std::move(docs);
                    _moveError.reset();
                    Q_EMIT movementsChanged();
                },
                [this](std::exception_ptr error) {
                    _moveError = stockRoomErrorText(error);
                    Q_EMIT movementsChanged();
                });
    } catch (const std::exception &e) {
        _moveError = base::errorText(e);
    }
}

StockRoomModel::~StockRoomModel() = default;

QCoro::Task<> StockRoomModel::loadCategories(CategoryStore *store)
{
    // The model may be destroyed while the load is suspended. The pointer then turns null, and the
    // check after the wait ends the coroutine before it touches a member. `store` must not be
    // null.
    QPointer<StockRoomModel> self(this);
    QList<CategoryDef> read;
    try {
        auto load = store->load(_shopId);
        read = co_await load;
    } catch (...) {
        co_return; // the built-in list stays
    }
    // An empty list is treated like a failed load: the categories already held stay, and no signal
    // is sent.
    if (!self || read.isEmpty())
        co_return;
    _categories = std::move(read);
    Q_EMIT categoriesChanged();
}

void StockRoomModel::loadShopName(const base::Prefs &prefs)
{
    // A blank stored name leaves the current one as it is.
    const QString name = shopPrefs::shopName.read(prefs).trimmed();
    if (!name.isEmpty())
        _shopName = name;
}

const QList<Product> &StockRoomModel::allProducts() const
{
    // A reference is returned, so the empty list must outlive the call. Once products have
    // arrived, the reference is to the stored list, which the next snapshot replaces; callers
    // shouldn't hold on to it.
    static const QList<Product> none;
    return _products ? *_products : none;
}

void StockRoomModel::onProducts(const QuerySnapshot &snapshot)
{
    _products = productsOf(snapshot, _currency);
    _productError.reset();
    Q_EMIT productsChanged();
}

void StockRoomModel::setSearch(const QString &text)
{
    // Lower-cased here because filterStockList lower-cases only the product's name.
    _filter.search = text.toLower();
    Q_EMIT filtersChanged();
}

void StockRoomModel::setCategory(const QString &value)
{
    if (_filter.category == value)
        return;
    _filter.category = value;
    Q_EMIT filtersChanged();
}

void StockRoomModel::tapCard(StockFilter card)
{
    _filter.stock = toggledStockFilter(_filter.stock, card);
    Q_EMIT filtersChanged();
}

void StockRoomModel::showOnly(const QString &name)
{
    // All three filters are set before the single signal, since a leftover category or stock
    // filter could hide the product. The name is matched as part of a name, so "Cola" also lists
    // "Cola Zero".
    _filter.search = name.toLower();
    _filter.stock = StockFilter::All;
    _filter.category = QStringLiteral("All");
    Q_EMIT filtersChanged();
}

QList<Product> StockRoomModel::visibleProducts() const
{
    return filterStockList(allProducts(), _filter, _clock);
}

StockSummary StockRoomModel::summary(const QString &currency) const
{
    return summarizeStock(allProducts(), _clock, currency);
}

QList<Product> StockRoomModel::lowStock() const
{
    return lowStockList(allProducts());
}

void StockRoomModel::setMovementSearch(const QString &text)
{
    // Letter case is left alone, as filterStockMoves lower-cases the search itself.
    _moveSearch = text.trimmed();
    Q_EMIT movementsChanged();
}

void StockRoomModel::setMovementWindow(int days)
{
    _moveWindow = days;
    Q_EMIT movementsChanged();
}

QList<StockMoveCard> StockRoomModel::visibleMovements() const
{
    // Before the first snapshot there is nothing to filter, and the list is empty.
    if (!_moves)
        return {};
    return filterStockMoves(*_moves, _moveSearch, _moveWindow, _clock);
}

} // namespace core

#include "moc_stock_room_model.cpp"
