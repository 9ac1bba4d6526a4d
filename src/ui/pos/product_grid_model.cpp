/*
 * Maps grid rows to positions in the product list and answers a view's questions through that
 * mapping. Changing the catalogue, category or query rebuilds the mapping inside a model reset; a
 * context change keeps the rows and only announces their cards as changed.
 */
#include "ui/pos/product_grid_model.h"

#include "base/lao_text.h"

namespace ui {

ProductGridModel::ProductGridModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ProductGridModel::setCatalogue(const QList<core::Product> &products)
{
    beginResetModel();
    _products = products;
    // Raised before the search is given the list, so the search holds the same number that
    // revision() reports.
    ++_revision;
    // The keys are catalogue positions, so a kept entry could show an old name for whichever
    // product now stands there.
    _wrapped.clear();
    _search.setCatalogue(_products, _revision);
    refill();
    endResetModel();
}

void ProductGridModel::showCategory(const QString &value)
{
    // The mode counts too: returning from a search to the same category must still rebuild the
    // rows.
    if (_mode == Mode::Category && _category == value)
        return;
    beginResetModel();
    _mode = Mode::Category;
    _category = value;
    refill();
    endResetModel();
}

void ProductGridModel::showSearch(const QString &lowerQuery)
{
    if (_mode == Mode::Search && _query == lowerQuery)
        return;
    beginResetModel();
    _mode = Mode::Search;
    _query = lowerQuery;
    refill();
    endResetModel();
}

void ProductGridModel::refill()
{
    if (_mode == Mode::Category) {
        QList<qsizetype> rows;
        for (qsizetype i = 0; i < _products.size(); ++i) {
            const core::Product &p = _products.at(i);
            if (!p.isIngredient && p.category == _category)
                rows.append(i);
        }
        _rows = std::move(rows);
    } else
        _rows = _search.search(_query);
}

void ProductGridModel::setContext(bool allowNegativeStock, QList<core::Product> ingredients,
        QList<core::CategoryDef> categories, const base::Clock *clock, QString currency)
{
    _allowNegativeStock = allowNegativeStock;
    _currency = std::move(currency);
    _ingredients = std::move(ingredients);
    _categories = std::move(categories);
    _clock = clock;
    // An empty grid has no last row to name, so nothing is announced.
    if (!_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_rows.size()) - 1));
}

const core::Product &ProductGridModel::productAt(int row) const
{
    // With _rows holding 4 and 9, row 1 gives product 9. The row must be below rowCount(), and the
    // reference is good only until the next setCatalogue().
    return _products.at(_rows.at(row));
}

CardInfo ProductGridModel::cardAt(int row) const
{
    CardContext context;
    context.allowNegativeStock = _allowNegativeStock;
    context.ingredients = &_ingredients;
    context.categories = &_categories;
    context.clock = _clock;
    context.currency = _currency;
    return describeCard(productAt(row), context);
}

int ProductGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const qsizetype at = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return _products.at(at).name;
    case ProductIndexRole:
        return qlonglong(at);
    case WrappedNameRole: {
        // Filled on first request and keyed by catalogue position, not row, so a name wrapped in
        // one category is reused in search results.
        auto it = _wrapped.find(at);
        if (it == _wrapped.end())
            it = _wrapped.insert(at, base::withLaoBreaks(_products.at(at).name));
        return *it;
    }
    default:
        return {};
    }
}

} // namespace ui

#include "moc_product_grid_model.cpp"
