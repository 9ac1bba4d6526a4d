#pragma once

// The stock room of one shop: its live products and newest movements, the filters the tabs
// share, the shop's categories and name, and what each tab lists (through stock_list.h).
// A filter change re-filters the last answers without reading again. UI thread.

#include "core/catalogue/category_def.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/stock/stock_list.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace base {
class Clock;
class Prefs;
}

namespace core {

class CategoryStore;
class QueryWatch;
class QuerySnapshot;
class Perms;

// Where the stock room's live lists come from (data::StockRoomWatch over the shop documents).
class StockRoomSource
{
public:
    virtual ~StockRoomSource() = default;
    // Every product of the shop, ingredients included. Throws when it cannot be started.
    virtual std::shared_ptr<QueryWatch> watchProducts(const QString &shopId) = 0;
    // The newest `limit` movements by `date`, newest first.
    virtual std::shared_ptr<QueryWatch> watchMovements(const QString &shopId, int limit) = 0;
};

// What the person at the till may do here, read from their core::Perms at each build.
struct StockRoomRights
{
    bool manage = false; // "stock.manage"
    bool profit = false; // "report.profit"
    bool add = false; // "product.add"
    bool edit = false; // "product.edit"

    bool seeCost() const { return manage || profit; }
    static StockRoomRights of(const Perms &perms);
};

class StockRoomModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int movementLimit = 300;
    static QString defaultShopName() { return QStringLiteral("Vexlo Plondi"); }

    // `source`, `clock` borrowed, outliving the model; the live lists start at once. Products
    // are read with their prices in `currency`, the shop's.
    StockRoomModel(QString shopId, StockRoomSource &source, const base::Clock &clock,
            QString currency, QObject *parent = nullptr);
    ~StockRoomModel() override;

    const QString &shopId() const { return _shopId; }
    const base::Clock &clock() const { return _clock; }

    // The shop's categories (the built-in five until a usable list is read) and its name.
    QCoro::Task<> loadCategories(CategoryStore *store);
    void loadShopName(const base::Prefs &prefs);
    const QList<CategoryDef> &categories() const { return _categories; }
    const QString &shopName() const { return _shopName; }

    // Product tab.
    bool productsLoaded() const { return _products.has_value(); }
    const std::optional<QString> &productError() const { return _productError; }
    const QList<Product> &allProducts() const;
    const StockListFilter &filter() const { return _filter; }
    void setSearch(const QString &text); // lower-cased
    void setCategory(const QString &value);
    void tapCard(StockFilter card);
    // Find by code: the product's name as search, filters back to all.
    void showOnly(const QString &name);
    QList<Product> visibleProducts() const;
    // The figures of every product, the value in the shop's `currency`.
    StockSummary summary(const QString &currency) const;
    QList<Product> lowStock() const;

    // Movements tab.
    bool movementsLoaded() const { return _moves.has_value(); }
    const std::optional<QString> &movementError() const { return _moveError; }
    const QString &movementSearch() const { return _moveSearch; }
    int movementWindow() const { return _moveWindow; }
    void setMovementSearch(const QString &text); // trimmed
    void setMovementWindow(int days);
    QList<StockMoveCard> visibleMovements() const;

Q_SIGNALS:
    void productsChanged();
    void filtersChanged();
    void movementsChanged();
    void categoriesChanged();

private:
    void onProducts(const QuerySnapshot &snapshot);

    QString _shopId;
    QString _currency;
    const base::Clock &_clock;
    QList<CategoryDef> _categories;
    QString _shopName = defaultShopName();
    StockListFilter _filter;
    std::shared_ptr<QueryWatch> _productWatch;
    std::shared_ptr<QueryWatch> _moveWatch;
    SnapshotListener _productListener;
    SnapshotListener _moveListener;
    std::optional<QList<Product>> _products;
    std::optional<QString> _productError;
    std::optional<QList<base::Json>> _moves;
    std::optional<QString> _moveError;
    QString _moveSearch;
    int _moveWindow = 0;
};

} // namespace core
