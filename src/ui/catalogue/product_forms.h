#pragma once

// The product forms the counter opens: the add and edit dialogs of the catalogue. The counter
// gives them what they offer (categories, ingredients for the recipe) and takes back the
// product the user finished, or nothing when the form was closed. The edit form's delete
// action is the counter's: the form calls `onDelete` with a function that closes the form,
// which the counter calls once the product is deleted. Implemented over the catalogue's
// dialogs in the program and by a fake in tests. UI thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

class ProductForms
{
public:
    using DeleteAction = std::function<void(std::function<void()> closeForm)>;

    virtual ~ProductForms() = default;

    virtual QCoro::Task<std::optional<core::Product>> addProduct(QPointer<QWidget> context,
            QString defaultCategory, QList<core::CategoryDef> categories,
            QList<core::Product> ingredients) = 0;
    virtual QCoro::Task<std::optional<core::Product>> editProduct(QPointer<QWidget> context,
            core::Product product, DeleteAction onDelete, QList<core::CategoryDef> categories,
            QList<core::Product> ingredients) = 0;
};

} // namespace ui
