#pragma once

// The correction of a saved sale, opened by the sales dashboard: its lines with minus, plus
// and delete, a product added through the picker and the options dialog, the Cash and QR
// chips, the discount and the new total. It edits copies (core::OrderEdit) and writes nothing:
// "ບັນທຶກ" hands the corrected order to `onSave` once and closes; any other way out hands
// nothing and leaves the order as it was. Opened with open(); event-loop thread.
// Keys: editOrderDialog, editOrderLine<i>, editOrderLineName<i>, editOrderLineTotal<i>,
// editOrderMinus<i>, editOrderQty<i>, editOrderPlus<i>, editOrderDelete<i>, editOrderAdd,
// editOrderCash, editOrderQr, editOrderDiscount, editOrderTotal, editOrderCancel,
// editOrderSave.

#include "core/checkout/order_edit.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace data {
class ImageLoader;
}

namespace ui {

class AddProductPicker;

class EditOrderDialog : public ModalDialog
{
    Q_OBJECT
public:
    // `products` are the shop's; `images` (borrowed, optional) shows the picker's pictures.
    EditOrderDialog(const core::Order &order, QList<core::Product> products,
            std::function<void(const core::Order &)> onSave, data::ImageLoader *images = nullptr);

    const core::OrderEdit &edit() const { return _edit; }

    void updateQuantity(int index, int change);
    void removeItem(int index);
    // Opens the picker of products to add; a picked one goes through the options dialog.
    AddProductPicker *showAddProductDialog();
    void save();

protected:
    int cardHeightForWidth(int width) const override;

private:
    void refresh();
    void refreshTotal();
    void openOptions(const core::Product &product);

    core::OrderEdit _edit;
    QList<core::Product> _products;
    std::function<void(const core::Order &)> _onSave;
    data::ImageLoader *_images;
    QWidget *_linesHost;
    QVBoxLayout *_lines;
    QPushButton *_cash;
    QPushButton *_qr;
    QLineEdit *_discount;
    QLabel *_total;
};

} // namespace ui
