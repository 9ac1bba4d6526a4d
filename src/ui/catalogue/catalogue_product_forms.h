#pragma once

// The product forms of the program: the catalogue's add and edit dialogs opened over the
// counter. The edit dialog's "ລົບ" hands the counter's delete action a way to close the
// dialog without a product, which the counter uses once the product is deleted. UI thread.

#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/product_forms.h"

namespace ui {

class CatalogueProductForms final : public ProductForms
{
public:
    explicit CatalogueProductForms(ProductDialogServices services);

    QCoro::Task<std::optional<core::Product>> addProduct(QPointer<QWidget> context,
            QString defaultCategory, QList<core::CategoryDef> categories,
            QList<core::Product> ingredients) override;
    QCoro::Task<std::optional<core::Product>> editProduct(QPointer<QWidget> context,
            core::Product product, DeleteAction onDelete, QList<core::CategoryDef> categories,
            QList<core::Product> ingredients) override;

private:
    ProductDialogServices _services;
};

} // namespace ui
