#pragma once

// What the document pages are opened with: the documents home and the editor take the
// documents host of their opener (the counter's, with its pull-to-cart; a bill's, without);
// a bill is made into a document from the bill and the shop's products. Value types.

#include "core/catalogue/product.h"
#include "core/documents/doc_models.h"
#include "core/sale/order.h"
#include "core/staff/shop_user.h"
#include "data/documents/doc_store.h"

#include <QList>

#include <memory>
#include <optional>

namespace ui {

struct DocumentsArgs
{
    data::DocHost host;
};

// The editor edits `doc` in place and hands it back, as edited, when it closes.
struct DocEditorArgs
{
    data::DocHost host;
    std::shared_ptr<core::InvoiceDoc> doc;
};

// A bill made into a document; the bill dialog opens it with its own signed-in user.
struct OrderDocumentArgs
{
    std::optional<core::ShopUser> user;
    core::Order order;
    QList<core::Product> products;
};

} // namespace ui
