#pragma once

// The pack units block of the product dialogs (sale mode "units"): one card per unit with its
// name, how many stock units it holds, its price and barcode. The rows are made once from the
// starting list; every edit, add and remove passes the units with a name to the change
// callback. Rows with a blank name stay on screen but are not reported. UI thread.

#include "core/catalogue/form/form_rows.h"
#include "core/catalogue/form/unit_rows.h"

#include <QList>
#include <QWidget>

#include <functional>

class QFrame;
class QLineEdit;
class QVBoxLayout;

namespace ui {

class UnitsEditor : public QWidget
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const QList<core::FormUnit> &)>;

    UnitsEditor(
            const QList<core::FormUnit> &units, ChangeCallback onChange, QWidget *parent = nullptr);

private:
    struct Row
    {
        QFrame *card = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *pieces = nullptr;
        QLineEdit *price = nullptr;
        QLineEdit *barcode = nullptr;
    };

    void addRow(const core::UnitRowTexts &texts);
    void removeRow(QFrame *card);
    void emitUnits();
    void syncHint();

    ChangeCallback _onChange;
    QWidget *_hint;
    QVBoxLayout *_rowsLayout;
    QList<Row> _rows;
};

} // namespace ui
