#pragma once

// The small forms of the ingredient screens: a title, labelled fields, preview lines and a
// save button whose step either closes the dialog, leaves it open with nothing to do, or fails
// and shows "ບັນທຶກບໍ່ໄດ້" with the dialog still open. Event-loop thread.

#include "ui/kit/dialogs/modal_dialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

class IngredientDialog : public ModalDialog
{
    Q_OBJECT
public:
    // What "save" does: true closes the dialog, false leaves it open; a throw is shown.
    using SaveStep = std::function<bool()>;

    IngredientDialog(const QString &objectName, const QString &title);

    // A labelled field named `name`; `number` takes the thousands formatter (decimals allowed).
    QLineEdit *addField(const QString &name, const QString &label, const QString &text, bool number);
    QLabel *addLine(const QString &name, const QString &text = {});
    QVBoxLayout *body() const { return _body; }
    // The buttons: "ຍົກເລີກ" and the save button with its text; `danger` shows it red.
    QPushButton *addButtons(const QString &saveText, SaveStep save, bool danger = false);

private:
    void onSave();

    QVBoxLayout *_body;
    SaveStep _save;
};

} // namespace ui
