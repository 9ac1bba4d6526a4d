#pragma once

// The shop's product categories: the ordered list (drag the handle to reorder, tap to edit,
// delete at once), the default list, ready-made sets by shop type, and the save of the whole
// list into the shop document. The rules live in core::CategoryManagerModel. A list that
// could not be read shows the error with "ລອງໃໝ່" and offers no save. UI thread.

#include "core/catalogue/category_def.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace core {
class CategoryManagerModel;
class CategoryStore;
}

namespace ui {

class CategoryEditDialog;
class ModalDialog;

class CategoryManagerScreen : public QWidget
{
    Q_OBJECT
public:
    // `store` (borrowed) keeps the shop's list and outlives the screen.
    CategoryManagerScreen(const QString &shopId, core::CategoryStore &store, QWidget *parent = nullptr);
    ~CategoryManagerScreen() override;

    core::CategoryManagerModel &model() { return *_model; }

    // Opens the edit dialog for the row at `index`, or for a new category.
    CategoryEditDialog *edit(std::optional<int> index);
    ModalDialog *pickPreset();
    void save();
    // A row's handle released over the list: the drop slot under `yInList`.
    void dropRow(int from, int yInList);

private:
    void load();
    void sync();
    void rebuildRows();
    void askPresetUse(int presetIndex);

    core::CategoryManagerModel *_model;
    QWidget *_loading;
    QWidget *_loadError;
    QLabel *_loadErrorText;
    QWidget *_content;
    QWidget *_list;
    QVBoxLayout *_rowsLayout;
    QPushButton *_add;
    QWidget *_saveBar;
    QPushButton *_saveButton;
};

} // namespace ui
