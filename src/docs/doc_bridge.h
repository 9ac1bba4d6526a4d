#pragma once

// Where the documents meet the rest of the shop: the host the documents screens are handed
// (the shop's document store, its seller block, members and products, the counter's
// pull-to-cart), the cart made into a quotation and a document made back into cart lines, and
// a finished bill made into a receipt, invoice, delivery note or warranty card. Rounding here
// is to the nearest whole unit, halves away from zero. Event-loop thread.

#include "core/catalogue/product.h"
#include "core/documents/doc_models.h"
#include "core/sale/cart_item.h"
#include "core/sale/order.h"
#include "data/documents/doc_store.h"
#include "data/runtime/server_access.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace data {
class ImageLoader;
class PosRepository;
} // namespace data

namespace docs {

// What a host reads; every pointer is borrowed and must outlive the host.
struct DocHostSources
{
    data::PosRepository *repo = nullptr; // the shop's repository
    base::Prefs *prefs = nullptr;        // the device preferences
    base::Clock *clock = nullptr;
    // The products as they are now, read at every call.
    std::function<QList<core::Product>()> products;
    // Loads the logo and payment QR; null: a loader of the host's own (no web pictures).
    data::ImageLoader *images = nullptr;
    QString currency = QStringLiteral("LAK"); // the shop's base currency
    // The shop's server, which hands out document numbers; none: numbers from the shop's
    // counter alone.
    data::ServerAccess server;
};

// The host over `sources`: its loaders read their sources afresh at every call, so a host
// built once stays current. Its currency is the shop's base currency ("LAK", else "THB").
data::DocHost buildDocHost(DocHostSources sources,
        std::function<void(const core::InvoiceDoc &)> onPullToCart = {});

// The seller block for a document of `type`. A missing or broken picture leaves its field
// empty; a failure to read the preferences or the configuration reaches the caller.
QCoro::Task<core::CompanySettings> loadDocCompany(DocHostSources sources,
        std::shared_ptr<data::ImageLoader> images, core::DocType type);
// The shop's members with a name, in the repository's order.
QList<core::DocCustomer> loadDocCustomers(data::PosRepository &repo);
// The products a document line may be picked from: no toppings, no ingredients.
QList<core::DocProduct> docProductsOf(const QList<core::Product> &products);

// "name (size) variant (ໃສ່ other)".
QString docLineDesc(const core::CartItem &line);
core::LineItem docLineOf(const core::CartItem &line);

// A new unsaved quotation of the cart's lines.
core::InvoiceDoc docFromCart(const data::DocHost &host, const QList<core::CartItem> &lines);
// The document's lines as cart lines; a line whose product is gone gets a product of its own
// ("doc-<number>-<n>"). Empty lines of price 0 are skipped.
QList<core::CartItem> cartFromDoc(const core::InvoiceDoc &doc, const QList<core::Product> &products);
// A new unsaved document of `type` from a finished bill, tagged "ບິນ <id>".
core::InvoiceDoc docFromOrder(const data::DocHost &host, const core::Order &order, core::DocType type);

// The types a bill can be made into, in the order they are offered.
QList<core::DocType> orderDocTypes();

} // namespace docs
