#pragma once

// The counter's side of the business documents: its documents host (the shop's repository
// and preferences, the counter's products, and pull-to-cart), the cart opened as a quotation
// in the document editor, and the documents home from the side menu. A document pulled into
// the cart replaces the cart's lines and forgets the held bill it was continuing.

#include "core/catalogue/product.h"
#include "data/documents/doc_store.h"
#include "ui/cart/pos_screen_model.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace ui {

class CounterModel;

class CounterDocuments : public QObject
{
    Q_OBJECT
public:
    // `screen` is where pages open from; `counter` and `services` must outlive this;
    // `products` reads the counter's products as they are now.
    CounterDocuments(QWidget *screen, CounterModel &counter, CounterServices services,
            std::function<QList<core::Product>()> products);

    // A host reads afresh at every call: one made now stays current.
    data::DocHost host();
    // Replaces the cart with the document's lines and says so on the message bar.
    void pullToCart(const core::InvoiceDoc &doc);
    // The cart as a new quotation in the editor; the cart stays as it is.
    void openCartDocument();
    // The documents home over the counter's host.
    void openDocuments(const QString &title);

private:
    QPointer<QWidget> _screen;
    CounterModel &_counter;
    CounterServices _services;
    std::function<QList<core::Product>()> _products;
};

} // namespace ui
