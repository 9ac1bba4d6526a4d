#pragma once

// The payment dialog without its widgets: the arithmetic state the widgets edit (which
// recalculates after the inputs that change the due or the money), the members found by the
// search, adding a member, and the dialog's own customer display writes. Every change
// emits changed(), and each drawing asks for a display write under the current key:
// "paying|<due>" for QR outside split mode, else "cart", written 400 ms later unless the key
// changes first. Closing without confirming after "paying" writes "cart" at once, so the
// display leaves the QR amount.
//
// Owned by PaymentDialog; the sink and clock are borrowed; event-loop thread.

#include "core/checkout/payment_state.h"
#include "core/display/display_writer.h"

#include <QObject>

#include <functional>
#include <optional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace ui {

class PaymentDialogModel : public QObject
{
    Q_OBJECT
public:
    // Adds a member to the shop; returns it with its id, or throws the store's failure.
    using AddMember = std::function<core::Member(const QString &name, const QString &phone)>;

    PaymentDialogModel(core::PaymentInputs inputs, base::Clock &clock,
            core::DisplayWriter::Sink displaySink, QObject *parent = nullptr);
    ~PaymentDialogModel() override;

    core::PaymentState &state() { return _state; }
    const core::PaymentState &state() const { return _state; }

    // `multi_currency`, the rates, `customer_display_on`, `display_key` and `shop_name`.
    void loadPrefs(const base::Prefs &prefs);
    void setAddMember(AddMember add) { _addMember = std::move(add); }

    // --- Inputs (each emits changed) ----------------------------------------------------------
    void setMethod(const QString &method); // no recalculation: the money typed stays as drawn
    void setSplit(bool on);
    void setCashText(const QString &text);
    void setKipExtraText(const QString &text);
    void setTransferText(const QString &text);
    void setDepositText(const QString &text);
    void setDiscountText(const QString &text);
    // 0 amount, 1 percent, 2 baht.
    void setDiscountMode(int mode);
    void setDepositBaht(bool on);
    void setChangeCcy(const QString &code);
    void setCashCcy(const QString &code);
    void setWholesale(bool on);
    void setOrderType(const QString &type);
    void setAwaiting(bool on);
    void setAddressText(const QString &text);
    void setPhoneText(const QString &text);
    void setDeliveryFeeText(const QString &text);
    void setPlateText(const QString &text);
    void setWorker(std::optional<QString> name);

    // --- Members and points -------------------------------------------------------------------
    void setMemberQuery(const QString &query);
    const QList<core::Member> &foundMembers() const { return _found; }
    void selectMember(const core::Member &member);
    void clearMember();
    core::RedeemOutcome redeem(const QString &typed);
    // Adds and selects a member; the error text when the store refused (nothing selected).
    std::optional<QString> quickAdd(const QString &name, const QString &phone);

    // --- Confirming and closing ---------------------------------------------------------------
    // The refusal to show, or none when the payment was confirmed (confirmed() was emitted).
    std::optional<core::ConfirmRefusal> confirm();
    // The dialog is closing (confirmed or not): the pending write goes, and an unconfirmed
    // dialog that showed the QR amount puts the cart back on the display at once.
    void close();
    bool isClosed() const { return _closed; }

    // The confirm button's text and whether it is the orange "save as awaiting" form.
    bool savesAwaiting() const;
    QString confirmLabel() const;

    const QString &lastDisplayKey() const { return _lastKey; }
    core::DisplayWriter &display() { return _display; }

Q_SIGNALS:
    void changed();
    void confirmed(const core::Payment &payment);

private:
    void recalc(); // calc, then redraw
    void redraw(); // display request, then changed
    void scheduleDisplay();
    void writeDisplay(const QString &key);

    core::PaymentState _state;
    base::Clock &_clock;
    core::DisplayWriter _display;
    QString _shopName;
    QString _lastKey;
    QString _query;
    QList<core::Member> _found;
    AddMember _addMember;
    bool _closed = false;
};

} // namespace ui
