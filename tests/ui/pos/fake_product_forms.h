#pragma once

// Product forms that answer with what the test prepared: the product to return (none: the
// form was closed), and a record of what each opening was given. The delete action is kept
// so a test can press it; "closing" the edit form is counted.

#include "ui/catalogue/product_forms.h"

#include <QCoro/QCoroTask>

namespace countertest {

class FakeProductForms : public ui::ProductForms
{
public:
    QCoro::Task<std::optional<core::Product>> addProduct(QPointer<QWidget>,
            QString defaultCategory, QList<core::CategoryDef> categories,
            QList<core::Product> ingredients) override
    {
        ++adds;
        lastCategory = defaultCategory;
        lastCategories = categories;
        lastIngredients = ingredients;
        co_return answer;
    }
    QCoro::Task<std::optional<core::Product>> editProduct(QPointer<QWidget>,
            core::Product product, DeleteAction onDelete, QList<core::CategoryDef>,
            QList<core::Product> ingredients) override
    {
        ++edits;
        edited = product;
        lastIngredients = ingredients;
        deleteAction = std::move(onDelete);
        co_return answer;
    }
    // Presses the form's delete action.
    void pressDelete()
    {
        if (deleteAction)
            deleteAction([this] { ++formsClosed; });
    }

    std::optional<core::Product> answer;
    int adds = 0;
    int edits = 0;
    int formsClosed = 0;
    QString lastCategory;
    QList<core::CategoryDef> lastCategories;
    QList<core::Product> lastIngredients;
    core::Product edited;
    DeleteAction deleteAction;
};

} // namespace countertest
