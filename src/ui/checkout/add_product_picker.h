#pragma once

// The searchable list a bill correction adds a product from: a search field (name or
// barcode, ignoring case and surrounding blanks) and one row per matching product with its
// picture, name and price. Tapping a row hands the product to `onPick` once and closes.
// Keys: add-product-close, add-product-search, add-product-<product id>, add-product-empty.

#include "core/catalogue/product.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace data {
class ImageLoader;
}

namespace ui {

class AddProductPicker : public ModalDialog
{
    Q_OBJECT
public:
    // Prices show in `currency`, the shop's base currency. Without `images` (borrowed) every
    // row shows the placeholder picture.
    AddProductPicker(QList<core::Product> products, QString currency,
            std::function<void(const core::Product &)> onPick, data::ImageLoader *images = nullptr);

    QString search() const;

private:
    void refresh();
    QWidget *row(const core::Product &product, QWidget *parent);

    QList<core::Product> _products;
    QString _currency;
    std::function<void(const core::Product &)> _onPick;
    data::ImageLoader *_images;
    QLineEdit *_search;
    QWidget *_listHost;
    QVBoxLayout *_list;
};

} // namespace ui
