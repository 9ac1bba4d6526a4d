/*
 * Opens the add and edit product dialogs as awaitable calls: each method builds its dialog, passes
 * it to openProductDialog() and returns that call's result. Editing also wires a delete action,
 * which can close the dialog from outside.
 */
#include "ui/catalogue/catalogue_product_forms.h"

#include <memory>

namespace ui {

CatalogueProductForms::CatalogueProductForms(ProductDialogServices services)
    : _services(std::move(services))
{ }

QCoro::Task<std::optional<core::Product>> CatalogueProductForms::addProduct(
        QPointer<QWidget> context, QString defaultCategory, QList<core::CategoryDef> categories,
        QList<core::Product> ingredients)
{
    QPointer<ProductDialog> dialog = new AddProductDialog(
            defaultCategory, std::move(categories), std::move(ingredients), _services);
    co_return co_await openProductDialog(context.data(), dialog);
}

QCoro::Task<std::optional<core::Product>> CatalogueProductForms::editProduct(
        QPointer<QWidget> context, core::Product product, DeleteAction onDelete,
        QList<core::CategoryDef> categories, QList<core::Product> ingredients)
{
    // The dialog exists only after its delete callback is made; the callback finds it here.
    auto made = std::make_shared<QPointer<ProductDialog>>();
    // Without a delete action a press does nothing. Otherwise the action receives a function to
    // call once the product is deleted.
    auto deleteFromDialog = [made, onDelete = std::move(onDelete)] {
        if (!onDelete)
            return;
        // `made` is shared, so it outlives this coroutine if the action finishes late; its
        // QPointer is null once the dialog is destroyed, and isFinished() prevents closing it
        // twice.
        onDelete([made] {
            if (*made && !(*made)->isFinished())
                (*made)->done(false); // deleted: the dialog closes without a product
        });
    };
    *made = new EditProductDialog(product, std::move(deleteFromDialog), std::move(categories),
            std::move(ingredients), _services);
    QPointer<ProductDialog> dialog = *made;
    co_return co_await openProductDialog(context.data(), dialog);
}

} // namespace ui
