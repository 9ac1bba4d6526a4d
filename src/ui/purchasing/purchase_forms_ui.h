#pragma once

// The two forms that write purchases: the quick purchase (goods already received, in one step
// with what was paid, then the cost update) and the draft purchase order (new or edited). Both
// pick a supplier and add lines of products with a quantity and a unit cost; their checks and
// bodies are core::purchasing's. Each flow ends without sending when its dialog is cancelled
// or the screen has gone.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace base {
class Clock;
}
namespace data {
class PosRepository;
}

namespace ui {

class PurchasingModel;

// The quick purchase for `supplierId` (else the first active supplier).
QCoro::Task<> quickPurchase(QPointer<QWidget> screen, QPointer<PurchasingModel> model, data::PosRepository *repo,
                            const base::Clock *clock, std::optional<QString> supplierId);
// A new draft order (`editId` none) or the draft of that id, for `supplierId` when new.
QCoro::Task<> purchaseOrderForm(QPointer<QWidget> screen, QPointer<PurchasingModel> model, data::PosRepository *repo,
                                std::optional<QString> editId, std::optional<QString> supplierId);

} // namespace ui
