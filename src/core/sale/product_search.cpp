/*
 * Matches products against typed text through one prepared string per product. setCatalogue only
 * stores the list and marks the texts stale, and the next search builds them before it looks
 * anything up. Texts, ingredient flags and results all share the catalogue's indices.
 */
#include "core/sale/product_search.h"

namespace core {

namespace {

QString searchText(const Product &p)
{
    QString text = p.name.toLower();
    auto add = [&text](const QString &barcode) {
        // The newline keeps fields apart: a name ending in "1" and a barcode starting with "2" do
        // not match "12".
        if (!barcode.isEmpty())
            text += u'\n' + barcode.toLower();
    };
    add(p.barcode);
    for (const ProductVariant &v : p.variants)
        add(v.barcode);
    for (const ProductUnit &u : p.units)
        add(u.barcode);
    return text;
}

} // namespace

bool productMatches(const Product &product, const QString &lowerQuery)
{
    if (product.isIngredient)
        return false;
    return lowerQuery.isEmpty() || searchText(product).contains(lowerQuery);
}

void ProductSearch::setCatalogue(const QList<Product> &products, quint64 revision)
{
    // While stale, _texts still belongs to the previous catalogue, so the size is compared with
    // the pending list.
    if (revision == _revision && (_stale ? _pending.size() : _texts.size()) == products.size())
        return;
    _revision = revision;
    _pending = products; // shared, not copied
    _stale = true;
    // The old result holds indices into the old catalogue and must not be narrowed.
    _hasLast = false;
}

void ProductSearch::makeTexts()
{
    _texts.clear();
    _ingredient.clear();
    _texts.reserve(_pending.size());
    _ingredient.reserve(_pending.size());
    for (const Product &p : std::as_const(_pending)) {
        _texts << searchText(p);
        _ingredient << p.isIngredient;
    }
    _pending.clear();
    _stale = false;
}

const QList<qsizetype> &ProductSearch::search(const QString &query)
{
    if (_stale)
        makeTexts();
    const QString q = query.trimmed().toLower();
    // A query that extends the last one can only match a subset of its result.
    const bool narrow = _hasLast && !_lastQuery.isEmpty() && q.startsWith(_lastQuery);
    QList<qsizetype> next;
    if (narrow) {
        // Ingredients need no check here, as the full scan already left them out.
        for (qsizetype i : std::as_const(_result))
            if (_texts[i].contains(q))
                next << i;
    } else {
        for (qsizetype i = 0; i < _texts.size(); ++i)
            if (!_ingredient[i] && (q.isEmpty() || _texts[i].contains(q)))
                next << i;
    }
    _result = std::move(next);
    _lastQuery = q;
    _hasLast = true;
    // The reference is to a member that the next search overwrites.
    return _result;
}

} // namespace core
