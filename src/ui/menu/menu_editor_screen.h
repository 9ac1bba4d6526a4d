#pragma once

// The menu editor: a switch per offered menu id, grouped like the menu, a "show all" button and
// a save button that reports the new hidden set. Opened with open(), never exec(); it closes
// itself and emits closedWith once: the new set on save, nullopt on back or Escape.

#include "core/menu/menu_hidden_set.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {

class MenuEditorModel;

class MenuEditorScreen : public QDialog
{
    Q_OBJECT
public:
    MenuEditorScreen(core::MenuIdSet available, core::MenuIdSet hidden, QString lang,
            QWidget *parent = nullptr);

    MenuEditorModel *model() const { return _model; }

    void done(int r) override;

Q_SIGNALS:
    void closedWith(std::optional<core::MenuIdSet> result);

private:
    void refresh();

    MenuEditorModel *_model;
    QPushButton *_showAll;
    QPushButton *_save;
    QList<QCheckBox *> _switches;
    bool _closed = false;
};

// Opens the editor over `parent` for the offered `ids` and waits for it. Gives the new hidden
// set, or nullopt when the user left without saving or the editor went away with its parent.
QCoro::Task<std::optional<core::MenuIdSet>> showMenuEditor(
        QWidget *parent, QStringList ids, core::MenuIdSet hidden, QString lang);

} // namespace ui
