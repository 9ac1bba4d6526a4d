#pragma once

// The rows of one product grid of the counter: a category's products or the search results,
// as indices into the catalogue the screen holds, in catalogue order. Only indices are kept
// per row, so a catalogue of tens of thousands of products switches tabs and narrows a search
// without building anything per product; the card's texts are worked out when a tile is
// painted (product_card.h), and each name's Lao line breaks are made once per catalogue
// revision, for the tiles painted. A new catalogue costs one pass over it.
// Event-loop thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/sale/product_search.h"
#include "ui/pos/product_card.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace ui {

class ProductGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ProductIndexRole = Qt::UserRole + 1, // index into catalogue()
        WrappedNameRole, // the name with Lao break opportunities
    };

    explicit ProductGridModel(QObject *parent = nullptr);

    // A new catalogue revision: rows, search texts and name breaks are made again.
    void setCatalogue(const QList<core::Product> &products);
    const QList<core::Product> &catalogue() const { return _products; }
    quint64 revision() const { return _revision; }

    // Shows the products of one category (never ingredients).
    void showCategory(const QString &value);
    // Shows the search results of `lowerQuery` (trimmed and lower-cased by the caller).
    void showSearch(const QString &lowerQuery);
    const QString &category() const { return _category; }

    // What the cards depend on besides the product; prices are in `currency`. Set before the
    // first card is read: the clock gives the expiry badges' today.
    void setContext(bool allowNegativeStock, QList<core::Product> ingredients,
            QList<core::CategoryDef> categories, const base::Clock *clock, QString currency);
    CardInfo cardAt(int row) const;
    const core::Product &productAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    enum class Mode { Category, Search };
    void refill();

    QList<core::Product> _products;
    quint64 _revision = 0;
    mutable QHash<qsizetype, QString> _wrapped;
    core::ProductSearch _search;
    Mode _mode = Mode::Category;
    QString _category;
    QString _query;
    QList<qsizetype> _rows;
    bool _allowNegativeStock = false;
    QString _currency = core::ShopCurrency::kip;
    QList<core::Product> _ingredients;
    QList<core::CategoryDef> _categories;
    const base::Clock *_clock = nullptr;
};

} // namespace ui
