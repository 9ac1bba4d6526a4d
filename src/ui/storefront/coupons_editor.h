#pragma once

// The storefront's discount codes: one card per coupon (code, summary with its use count, an
// on/off switch, delete at once), a tap opens the coupon dialog on it, and an add button while
// there are fewer than 20. Every change hands over a whole new list (listChanged); the list
// shown is never changed in place. Keys: sfCouponsHint, sfCoupon<i>, sfCoupon<i>Summary,
// sfCoupon<i>Active, sfCoupon<i>Delete, sfAddCoupon; the dialog's: sfCouponDialog, sfCouponCode,
// sfCouponPercent, sfCouponAmount, sfCouponValue, sfCouponCap, sfCouponMin, sfCouponUses,
// sfCouponExpiry, sfCouponPickDay, sfCouponDay, sfCouponNoExpiry, sfCouponError, sfCouponOk,
// sfCouponCancel.

#include "base/json.h"
#include "core/storefront/coupon.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui {

namespace kit {
class TextField;
}

// The coupon dialog: a new coupon (none given) or an edit; finished(true) with record().
class CouponDialog : public ModalDialog
{
    Q_OBJECT
public:
    // Amounts are in `currency`, the shop's base currency.
    CouponDialog(std::optional<size_t> editing, std::vector<core::Coupon> all, qint64 nowMs,
            QString currency);

    const core::Coupon &record() const { return _record; }
    // "ຕົກລົງ": the checks; the dialog stays open with the refusal shown.
    void confirm();

private:
    void showType();
    void showExpiry();

    std::optional<size_t> _editing;
    std::vector<core::Coupon> _all;
    QString _currency;
    core::Coupon _record;
    qint64 _expiresMs = 0;
    kit::TextField *_code;
    QPushButton *_percent;
    QPushButton *_amount;
    kit::TextField *_value;
    kit::TextField *_cap;
    kit::TextField *_min;
    kit::TextField *_uses;
    QLabel *_expiry;
    QDateEdit *_day;
    QPushButton *_noExpiry;
    QLabel *_error;
};

class CouponsEditor : public QWidget
{
    Q_OBJECT
public:
    using UsedCount = std::function<qint64(const QString &code)>;

    // Amounts are in `currency`, the shop's base currency.
    CouponsEditor(UsedCount used, std::function<qint64()> now, QString currency,
            QWidget *parent = nullptr);

    void setCoupons(std::vector<base::Json> coupons);
    const std::vector<base::Json> &coupons() const { return _coupons; }
    // The dialog last opened, while it is open (tests).
    CouponDialog *dialog() const { return _dialog; }

Q_SIGNALS:
    void listChanged(const base::Json &list);

private:
    void rebuild();
    void hand(std::vector<base::Json> list);
    void edit(std::optional<size_t> index);

    UsedCount _used;
    std::function<qint64()> _now;
    QString _currency;
    std::vector<base::Json> _coupons;
    QVBoxLayout *_rows;
    QPointer<CouponDialog> _dialog;
};

} // namespace ui
