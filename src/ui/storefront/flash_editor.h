#pragma once

// A product's flash sale inside its listing editor: a switch (on while a sale exists, titled
// with the sale's state by the clock), the flash price (grouped as typed; its text outlives
// switching off and on), three windows, the start and end pickers and the red refusal. Every
// change hands the new record, or none, to `onChange`; nothing is written here.
// Keys: sfFlashSwitch, sfFlashPrice, sfFlashNormal, sfFlashPreset0…2, sfFlashStart, sfFlashEnd,
// sfFlashError; the picker sfFlashPick, sfFlashPickDate, sfFlashPickTime, sfFlashPickOk.

#include "core/storefront/flash_sale.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace ui {

namespace kit {
class TextField;
}

// The date and time of a sale's start or end: dates from a day before now to 365 days after;
// finished(true) with chosenMs() (seconds 0, local time).
class FlashPickDialog : public ModalDialog
{
    Q_OBJECT
public:
    FlashPickDialog(qint64 startMs, qint64 nowMs);
    qint64 chosenMs() const;

private:
    QDateEdit *_date;
    QTimeEdit *_time;
};

class FlashEditor : public QWidget
{
    Q_OBJECT
public:
    using Change = std::function<void(const std::optional<core::FlashSale> &)>;
    // Prices are in `currency`, the shop's base currency.
    FlashEditor(qint64 normalPrice, std::optional<core::FlashSale> sale, Change onChange,
            std::function<qint64()> now, QString currency, QWidget *parent = nullptr);

    // The check the listing editor also runs before saving.
    static std::optional<QString> validate(
            const std::optional<core::FlashSale> &sale, qint64 normalPrice, const QString &currency)
    {
        return core::validateFlash(sale, normalPrice, currency);
    }
    const std::optional<core::FlashSale> &sale() const { return _sale; }
    FlashPickDialog *pickDialog() const { return _pick; }

private:
    void emitSale(const core::FlashChange &change);
    void pick(bool start);
    void redraw();

    qint64 _normal;
    std::optional<core::FlashSale> _sale;
    Change _onChange;
    std::function<qint64()> _now;
    QString _currency;
    QCheckBox *_switch;
    QWidget *_body;
    kit::TextField *_price;
    QPushButton *_start;
    QPushButton *_end;
    QLabel *_error;
    QPointer<FlashPickDialog> _pick;
    bool _drawing = false;
};

} // namespace ui
