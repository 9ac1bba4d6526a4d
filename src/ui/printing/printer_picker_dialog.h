#pragma once

// A simple list dialog of system printers: a title, then one row per name in the order given,
// each with its icon (a Material icon name and colour), an optional note under the name (the
// receipt printer) and an optional green check at its end (the current printer). A tap closes
// it with that name (picked); a tap outside closes it with nothing. Rows are "printer-option"
// buttons; a checked row also has the "printer-option-check" mark.

#include "ui/kit/dialogs/modal_dialog.h"

#include <QColor>
#include <QList>
#include <QString>

namespace ui {

class PrinterPickerDialog : public ModalDialog
{
    Q_OBJECT
public:
    struct Row
    {
        QString name;
        QString icon;
        QColor iconColor;
        QString note; // "" for none
        bool checked = false;
    };

    PrinterPickerDialog(const QString &title, const QList<Row> &rows);

Q_SIGNALS:
    // Just before the dialog finishes with true.
    void picked(const QString &name);
};

} // namespace ui
