#pragma once

// Finding products as the cashier types: a lower-cased substring of the name or of any
// barcode (the product's, its variants' and its pack units'), in catalogue order, no limit,
// never an ingredient. ProductSearch keeps the lower-cased texts of one catalogue revision and
// narrows from the previous result while the query grows, so each keystroke on a large
// catalogue stays well within a frame. The texts are made at the first search of a revision,
// not when the catalogue changes: a pull that changes the catalogue page after page makes
// them once, when the cashier types. Event-loop thread.

#include "core/catalogue/product.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// `query` trimmed and lower-cased by the caller; an empty query matches every product.
bool productMatches(const Product &product, const QString &lowerQuery);

class ProductSearch
{
public:
    // The catalogue of `revision`; the texts are made again only when the revision changes.
    void setCatalogue(const QList<Product> &products, quint64 revision);
    // Indices into the catalogue of the matches, in catalogue order.
    const QList<qsizetype> &search(const QString &query);

private:
    void makeTexts();

    quint64 _revision = ~quint64(0);
    QList<Product> _pending; // the catalogue whose texts are not made yet
    bool _stale = false;
    QList<QString> _texts; // name and barcodes, lower-cased, joined by '\n'; empty: ingredient
    QList<bool> _ingredient;
    QString _lastQuery;
    bool _hasLast = false;
    QList<qsizetype> _result;
};

} // namespace core
