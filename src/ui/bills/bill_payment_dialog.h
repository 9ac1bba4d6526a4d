#pragma once

// The change of a sold bill's payment method: cash, transfer / QR or split, with the cash part
// typed and the transfer the rest while split is chosen. It writes nothing: "ບັນທຶກ" closes it
// with the chosen key and, for split only, {"Cash", "Transfer"}. Event-loop thread.
//
// Object names: "payCash", "payQR", "paySplit", "payCashField", "payTransferLine",
// "payTotal", "payCancel", "paySave".

#include "base/json.h"
#include "base/money.h"
#include "core/sale/order.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

class BillPaymentDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit BillPaymentDialog(const core::Order &order);

    const QString &choice() const { return _choice; }
    // The split map of the current field and total ("Split" only).
    std::optional<base::Json> split() const;

private:
    void choose(const QString &key);
    void render();

    base::Money _total;
    QString _choice;
    QList<QPushButton *> _chips;
    QWidget *_splitBox;
    QLineEdit *_cash;
    QLabel *_transfer;
};

} // namespace ui
