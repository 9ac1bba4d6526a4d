/*
 * Builds a small form as a modal dialog from top to bottom. The constructor puts the heading into
 * a column layout, and each later call appends below what is already there, so the order of calls
 * is the order on screen and addButtons belongs last. Callers keep the returned line edits and
 * read them inside the save step they hand to addButtons. A click on the save button runs that
 * step through onSave, which decides whether the dialog finishes.
 */
#include "ui/ingredients/ingredient_dialog.h"

#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

IngredientDialog::IngredientDialog(const QString &objectName, const QString &title)
{
    setObjectName(objectName);
    _body = new QVBoxLayout(card());
    auto *heading = new QLabel(title, card());
    heading->setObjectName(QStringLiteral("ingredientDialogTitle"));
    kit::setRole(heading, QStringLiteral("dialogTitle"));
    _body->addWidget(heading);
}

QLineEdit *IngredientDialog::addField(const QString &name, const QString &label, const QString &text, bool number)
{
    auto *caption = new QLabel(label, card());
    kit::setRole(caption, QStringLiteral("inputLabel"));
    _body->addWidget(caption);
    auto *edit = new QLineEdit(text, card());
    edit->setObjectName(name);
    // QLineEdit does not take ownership of its validator, so the formatter gets the field as its
    // parent and is deleted with it.
    if (number)
        edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
    _body->addWidget(edit);
    return edit;
}

QLabel *IngredientDialog::addLine(const QString &name, const QString &text)
{
    auto *line = new QLabel(text, card());
    line->setObjectName(name);
    line->setWordWrap(true);
    _body->addWidget(line);
    return line;
}

QPushButton *IngredientDialog::addButtons(const QString &saveText, SaveStep save, bool danger)
{
    _save = std::move(save);
    auto *row = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), card());
    cancel->setObjectName(QStringLiteral("ingredientDialogCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    auto *ok = kit::makeButton(danger ? kit::ButtonKind::Danger : kit::ButtonKind::Primary, saveText, card());
    ok->setObjectName(QStringLiteral("ingredientDialogSave"));
    connect(ok, &QPushButton::clicked, this, &IngredientDialog::onSave);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    _body->addLayout(row);
    setDefaultButton(ok);
    return ok;
}

void IngredientDialog::onSave()
{
    if (!_save)
        return;
    // The step runs inside a button's click handler, so a failure is caught here before it can
    // travel up into Qt's event loop.
    try {
        if (_save())
            done(true);
    } catch (const std::exception &e) {
        showErrorDialog(this, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e); // the form stays open with what was typed
    }
}

} // namespace ui

#include "moc_ingredient_dialog.cpp"
