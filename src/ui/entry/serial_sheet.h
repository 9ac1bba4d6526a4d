#pragma once

// The serial sheet: sells one unit of a serialized product by its IMEI, typed, scanned into
// the focused field or picked from the units received into stock (read again whenever the
// shop's "units" change). It closes when the line went in; it stays open when the IMEI was
// blank, already in the cart or refused by the stock gate. Rules in serial_sale.h.
// Keys: serialSheet, serialImei, serialWarranty, serialSell, serialUnits, serialUnit<i>,
// serialEmpty.

#include "core/catalogue/product.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QPointer>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace data {
class PosRepository;
}

namespace ui {

class CartModel;

class SerialSheet : public ModalDialog
{
    Q_OBJECT
public:
    // `repo` (borrowed, may be null) lists the units; `cart` is the counter's cart.
    SerialSheet(core::Product product, data::PosRepository *repo, CartModel *cart);

    QLineEdit *imeiField() const { return _imei; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadUnits();
    void sell(const QString &imei, const QString &variantLabel);

    core::Product _product;
    data::PosRepository *_repo;
    QPointer<CartModel> _cart;
    QLineEdit *_imei;
    QLineEdit *_warranty;
    QWidget *_list;
    QVBoxLayout *_listLayout;
};

} // namespace ui
