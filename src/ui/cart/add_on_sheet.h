#pragma once

// The add-on sheet: extras (an egg, a topping) picked for a line already ordered, the number
// of plates they go on (1 to 99, not limited by the line's quantity) and a note for the
// kitchen (at most 60 characters). Sending gives the pick; closing in any other way gives
// nothing. core::addOnLines turns a pick into cart lines.
// Keys: addOnSheet, addon-<product id>, addon-minus, addon-qty, addon-plus, addon-note,
// addon-send, addon-close.

#include "core/sale/add_on.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QSet>

#include <optional>

class QLineEdit;
class QPushButton;

namespace ui {

class ChoiceTile;
class QtyStepper;

class AddOnSheet : public ModalDialog
{
    Q_OBJECT
public:
    static constexpr qint64 maxPlates = 99;
    static constexpr int maxNote = 60;

    AddOnSheet(core::CartItem line, QList<core::Product> choices, QString label);

    // The products picked, in the order offered.
    QList<core::Product> picked() const;
    qint64 plates() const { return _qty; }
    // The pick as sent (valid once the sheet closed with true).
    const core::AddOnPick &pick() const { return _pick; }

private:
    void refresh();

    core::CartItem _line;
    QList<core::Product> _choices;
    QSet<QString> _picked;
    qint64 _qty = 1;
    core::AddOnPick _pick;
    QList<ChoiceTile *> _rows;
    QtyStepper *_stepper;
    QLineEdit *_note;
    QPushButton *_send;
};

// Opens the sheet over the root window of `context`; the pick when sent, else nothing.
QCoro::Task<std::optional<core::AddOnPick>> showAddOnSheet(QWidget *context,
        QList<core::Product> choices, core::CartItem line, QString label);

} // namespace ui
