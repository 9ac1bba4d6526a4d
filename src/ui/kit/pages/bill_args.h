#pragma once

// What the bill dialog (page `bill`) is opened with: the sold bill, or its id to read from the
// signed-in shop's store, whether corrections are offered, the shop's products (for the A4
// document) and the opener's handlers. A dialog page: make it through the navigator and open() it
// over the opener (openBillDialog does both).

#include "base/json.h"
#include "core/catalogue/product.h"
#include "core/sale/order.h"
#include "core/staff/shop_user.h"
#include "ui/kit/pages/doc_pages.h" // OrderDocumentArgs

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

struct BillArgs
{
    std::optional<core::ShopUser> user; // whose shop's store holds the bill
    QString orderId; // read when `order` is none
    std::optional<core::Order> order;
    bool readOnly = true; // no edit, payment change or void, whatever the rights
    QList<core::Product> products;
    std::function<void()> onPrint; // instead of the dialog's own printing
    std::function<void(const QString &reason)> onVoid;
    std::function<void(const core::Order &)> onEdit;
    // "Cash", "QR" or "Split"; the split {"Cash", "Transfer"} only with "Split".
    std::function<void(const QString &method, const std::optional<base::Json> &split)> onChangePayment;
};

// Opens the bill dialog over `context`; false when the page is not there or cannot be made
// (then nothing is shown but the error view's message bar).
bool openBillDialog(QWidget *context, const BillArgs &args);

} // namespace ui
