#pragma once

// The dialog that creates or changes one product category: name, one of 83 icons, the kind
// (inferred until a kind chip is tapped) and the size names. "ບັນທຶກ" closes with the record
// through the saved callback (nothing while the name is blank); "ຍົກເລີກ", Escape and a tap
// outside close without one. UI thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/categories/category_edit_state.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QHash>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class CategoryEditDialog : public ModalDialog
{
    Q_OBJECT
public:
    CategoryEditDialog(std::optional<core::CategoryDef> existing,
            std::function<void(const core::CategoryDef &)> onSaved);

    const core::CategoryEditState &state() const { return _state; }

private:
    void sync();

    core::CategoryEditState _state;
    std::function<void(const core::CategoryDef &)> _onSaved;
    QLineEdit *_name;
    QHash<QString, QPushButton *> _icons;
    QHash<QString, QPushButton *> _kinds;
    QLabel *_kindHint;
    QLabel *_kindLine;
    QHash<QString, QPushButton *> _presets; // by preset id, "" for typed names
    QWidget *_customRow;
    std::array<QLineEdit *, 3> _sizeFields;
};

} // namespace ui
