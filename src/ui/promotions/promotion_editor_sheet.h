#pragma once

// The sheet that adds or edits one promotion: name, type, value (none for buy one get one),
// target, minimum, the two days, the weekday chips, and the save button. The state and the
// save checks are core::PromotionDraft's; a refused save shows its message and the sheet
// stays. A new promotion is added under a new id, an edited one merged into its stored
// document. Emits saved() after a write, then closes. Event-loop thread.
// Keys: promoEditor, promoEditorTitle, promoEditorName, promoEditorType, promoEditorValueLabel,
// promoEditorValue, promoEditorTargetLabel, promoEditorTarget, promoEditorMinimum,
// promoEditorStart, promoEditorEnd, promoEditorDay<1..7>, promoEditorSave, and in the date
// picker promoDatePicker, promoDateCalendar, promoDateOk.

#include "core/catalogue/product.h"
#include "core/checkout/promotion_draft.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace data {
class PosRepository;
}

namespace ui {

class PromotionEditorSheet : public ModalDialog
{
    Q_OBJECT
public:
    // Amounts are in `currency`, the shop's base currency.
    PromotionEditorSheet(data::PosRepository *repo, const QList<core::Product> &products,
            core::PromotionDraft draft, QString currency);

    const core::PromotionDraft &draft() const { return _draft; }
    // Writes the promotion unless a check refuses it; true when written.
    bool save();

Q_SIGNALS:
    void saved();

private:
    void refresh();
    void pickDay(bool start);

    data::PosRepository *_repo;
    core::PromotionDraft _draft;
    QString _currency;
    QLineEdit *_name;
    QComboBox *_type;
    QLabel *_valueLabel;
    QLineEdit *_value;
    QLabel *_targetLabel;
    QComboBox *_target;
    QLineEdit *_minimum;
    QPushButton *_start;
    QPushButton *_end;
    QList<QPushButton *> _days;
};

} // namespace ui
