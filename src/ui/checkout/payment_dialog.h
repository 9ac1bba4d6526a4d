#pragma once

// The payment dialog over the counter's cart: how the due is made up, the member, the manual
// discount, split payment, the order type, car-wash and delivery fields, the method chips,
// the QR panel (its amount above the code) and the credit fields scroll; below them a fixed
// band keeps the due, the money received and the change in sight, then the awaiting switch
// and the confirm button. The focus starts at the money received and Enter confirms (but in
// the member search). Every rule is PaymentDialogModel's; this widget lays it out and passes
// input on. Confirming closes the dialog first, then emits confirmed(); closing any other way
// emits nothing.
// Keys: payDialog, payClose, payBand, payDue, payQrCaption, payWholesale, paySummary, payTotal, payMemberSearch,
// payMemberList, payMemberAdd, payMemberCard, payMemberName, payMemberBalance, payRedeem,
// payMemberClear, payDiscount, payDiscountAmount, payDiscountPercent, payDiscountBaht,
// paySplit, payTypeTakeAway, payTypeDineIn, payTypeDelivery, payPlate, payWorker, payAddress,
// payPhone, payDeliveryFee, payMethodCash, payMethodQr, payMethodCredit, payQrPanel,
// payQrCode, payQrAmount, payQrPicture, payQrPlaceholder, payCcy<code>, payCash,
// payKipExtra, payForeignLine, payChangeThb, payTransfer, payDeposit, payCreditWarning,
// payCreditLine, payChange, payAwaiting, payConfirm.

#include "core/checkout/payment.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QShowEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace ui {

class PaymentDialogModel;

class PaymentDialog : public ModalDialog
{
    Q_OBJECT
public:
    // Takes `model` as its child. `qrImagePath` is the shop's static payment QR picture.
    PaymentDialog(PaymentDialogModel *model, std::optional<QString> qrImagePath);
    ~PaymentDialog() override;

    PaymentDialogModel *model() const { return _model; }
    // Asked before confirming; false keeps the dialog open as it is (the guard says why).
    void setConfirmGuard(std::function<bool()> guard) { _confirmGuard = std::move(guard); }

Q_SIGNALS:
    void confirmed(const core::Payment &payment);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void focusStart();
    QLineEdit *moneyField(const QString &key, QVBoxLayout *into, const QString &label,
            QLabel **labelOut = nullptr);
    void refresh();
    void refreshSummary();
    void refreshMember();
    void refreshQr();
    void onConfirm();
    void onModelConfirmed(const core::Payment &payment);
    void openRedeem();
    void openQuickAdd();

    PaymentDialogModel *_model;
    std::optional<QString> _qrImagePath;
    std::function<bool()> _confirmGuard;
    bool _refreshing = false;

    QWidget *_wholesaleRow = nullptr;
    QLabel *_wholesaleHint = nullptr;
    QCheckBox *_wholesale = nullptr;
    QVBoxLayout *_summary = nullptr;
    QWidget *_searchBox = nullptr;
    QLineEdit *_memberSearch = nullptr;
    QListWidget *_memberList = nullptr;
    QWidget *_memberCard = nullptr;
    QLabel *_memberName = nullptr;
    QLabel *_memberPoints = nullptr;
    QLabel *_memberBalance = nullptr;
    QPushButton *_redeem = nullptr;
    QWidget *_discountRow = nullptr;
    QLineEdit *_discount = nullptr;
    QList<QPushButton *> _discountModes;
    QCheckBox *_split = nullptr;
    QList<QPushButton *> _types;
    QWidget *_carWash = nullptr;
    QLineEdit *_plate = nullptr;
    QComboBox *_worker = nullptr;
    QWidget *_delivery = nullptr;
    QLineEdit *_address = nullptr;
    QLineEdit *_phone = nullptr;
    QLineEdit *_deliveryFee = nullptr;
    QWidget *_methods = nullptr;
    QList<QPushButton *> _methodChips;
    QWidget *_qrPanel = nullptr;
    QLabel *_qrCode = nullptr;
    QLabel *_qrAmount = nullptr;
    QLabel *_qrCaption = nullptr;
    QLabel *_qrPicture = nullptr;
    QLabel *_qrPlaceholder = nullptr;
    QWidget *_cashPanel = nullptr;
    QList<QPushButton *> _ccyChips;
    QLabel *_cashLabel = nullptr;
    QLineEdit *_cash = nullptr;
    QWidget *_kipExtraBox = nullptr;
    QLineEdit *_kipExtra = nullptr;
    QLabel *_foreignLine = nullptr;
    QWidget *_changeThbRow = nullptr;
    QList<QPushButton *> _changeChips;
    QLabel *_changeThb = nullptr;
    QWidget *_transferBox = nullptr;
    QLineEdit *_transfer = nullptr;
    QWidget *_creditPanel = nullptr;
    QLabel *_creditWarning = nullptr;
    QLineEdit *_deposit = nullptr;
    QLabel *_depositLabel = nullptr;
    QList<QPushButton *> _depositChips;
    QLabel *_depositKip = nullptr;
    QLabel *_creditLine = nullptr;
    QLabel *_creditThb = nullptr;
    QLabel *_due = nullptr;
    QLabel *_change = nullptr;
    QCheckBox *_awaiting = nullptr;
    QPushButton *_confirm = nullptr;
};

} // namespace ui
