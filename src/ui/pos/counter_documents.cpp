/*
 * Connects the counter's cart with the document pages in both directions. The cart's document
 * request turns the current lines into a new document for the editor, and a document picked in a
 * page comes back through the host's callback into pullToCart(). Both page openers do nothing
 * without a screen or a repository.
 */
#include "ui/pos/counter_documents.h"

#include "docs/doc_bridge.h"
#include "ui/cart/cart_model.h"
#include "ui/cart/counter_model.h"
#include "ui/kit/pages/doc_pages.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/placeholder_page.h"

namespace ui {

CounterDocuments::CounterDocuments(QWidget *screen, CounterModel &counter, CounterServices services,
        std::function<QList<core::Product>()> products)
    : QObject(screen)
    , _screen(screen)
    , _counter(counter)
    , _services(services)
    , _products(std::move(products))
{
    connect(&_counter, &CounterModel::cartDocumentRequested, this, &CounterDocuments::openCartDocument);
}

data::DocHost CounterDocuments::host()
{
    docs::DocHostSources sources;
    sources.repo = _services.repo;
    sources.prefs = _services.prefs;
    sources.clock = _services.clock;
    sources.products = _products;
    sources.server = _services.server;
    // The host is handed to pages that may still hold it when this object is gone, so the callback
    // goes through a guarded pointer and a late pull is dropped.
    QPointer<CounterDocuments> self(this);
    return docs::buildDocHost(sources, [self](const core::InvoiceDoc &doc) {
        if (self)
            self->pullToCart(doc);
    });
}

void CounterDocuments::pullToCart(const core::InvoiceDoc &doc)
{
    // An unset products function counts as an empty catalogue, because calling an empty
    // std::function would throw.
    _counter.cartModel().pullDocument(docs::cartFromDoc(doc, _products ? _products() : QList<core::Product>()));
    showMessageBar(_screen, QStringLiteral("✅ ດຶງ ") + doc.number + QStringLiteral(" ລົງກະຕ່າແລ້ວ — ກົດ ຄິດເງິນ"),
            MessageKind::Success, 3000);
}

void CounterDocuments::openCartDocument()
{
    if (!_screen || !_services.repo)
        return;
    DocEditorArgs args;
    args.host = host();
    // The document is built from the cart's lines as they are now. The editor's result is ignored
    // below, so closing the editor changes nothing in the cart from here.
    args.doc = std::make_shared<core::InvoiceDoc>(docs::docFromCart(args.host, _counter.cart().lines()));
    openPageOrPlaceholder(_screen.data(), pages::documentEditor, QStringLiteral("ເອກະສານ A4"), args,
            PageDone<DocEditorResult>([](const DocEditorResult &) {}));
}

void CounterDocuments::openDocuments(const QString &title)
{
    if (!_screen || !_services.repo)
        return;
    openPageOrPlaceholder(_screen.data(), pages::docs, title, DocumentsArgs{host()});
}

} // namespace ui

#include "moc_counter_documents.cpp"
