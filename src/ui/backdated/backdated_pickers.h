#pragma once

// The dialogs of the back-dated sale screen, each over the root window and waited for without
// a nested event loop: the bill's time, the product sheet and the confirmation (its date is
// asked by the kit's date picker, ui/kit/dialogs/pick_date.h).
// Keys: backdatedDatePicker (backdatedCalendar, backdatedDateOk, backdatedDateCancel),
// backdatedTimePicker (backdatedTimeEdit, backdatedTimeOk, backdatedTimeCancel),
// backdatedPicker (backdatedPickerSearch, backdatedPickRow per product with its "productId",
// backdatedPickerEmpty, backdatedPickerDone), backdatedConfirm (one label per row named by
// its key, backdatedConfirmBack, backdatedConfirmSave). Event-loop thread.

#include "core/catalogue/product.h"
#include "ui/backdated/backdated_sale_model.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ui {

// An hour and minute; none when cancelled or not shown.
QCoro::Task<std::optional<QTime>> pickBillTime(QWidget *context, QTime initial);
// True only for "ບັນທຶກ".
QCoro::Task<bool> confirmBackdated(
        QWidget *context, std::vector<BackdatedSaleModel::ConfirmRow> rows);

// The product sheet: a search over name and barcode and one row per product; a tap calls
// `onPick` and leaves the sheet open, so several products go in a row; "ແລ້ວ" closes it.
class BackdatedProductPicker : public ModalDialog
{
    Q_OBJECT
public:
    BackdatedProductPicker(std::vector<core::Product> products,
            std::function<QString(const core::Product &)> priceText,
            std::function<void(const core::Product &)> onPick);

protected:
    // Always the full ratio of the window, so the sheet keeps its height while a search
    // shortens the list.
    int cardHeightForWidth(int) const override { return height(); }

private:
    void refill();

    std::vector<core::Product> _products;
    std::function<QString(const core::Product &)> _priceText;
    std::function<void(const core::Product &)> _onPick;
    QLineEdit *_search;
    QVBoxLayout *_rows;
    QLabel *_empty;
};

} // namespace ui
