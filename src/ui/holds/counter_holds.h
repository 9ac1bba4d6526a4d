#pragma once

// Held bills at the counter: holding the cart as a new ticket (or saving the loaded ticket
// again), opening the held bills list, and bringing a ticket back into the cart for payment.
// While a ticket is loaded the cart stays editable and its banner follows the cart's total.
//
// Invariants:
//  1. The loaded ticket (CartModel::activeHold) is set only when the list hands one back; it
//     goes when the cart is held, paid, cleared or replaced by a document.
//  2. A ticket replaces a cart with lines only after the cashier agreed; the replaced cart's
//     queue number, table and table round go with it.
// Owned by the counter screen; borrows its models and services; event-loop thread.

#include "core/holds/hold_ticket.h"
#include "core/shift/shift.h"
#include "core/staff/shop_user.h"
#include "ui/cart/pos_screen_model.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace core {
struct PrintContext;
}

namespace data {
class ShareUi;
}

namespace ui {

class CounterModel;
class CounterSettings;
class HoldOutputs;

class CounterHolds : public QObject
{
    Q_OBJECT
public:
    // `who` gives the acting name (the cashier switched in by PIN, else the account's).
    CounterHolds(QWidget *screen, CounterServices services, CounterModel &counter,
            CounterSettings &settings, core::ShopUser user, std::function<QString()> who);
    ~CounterHolds() override;

    // The open shift; by default one without an id while the counter shows a shift open.
    void setShiftSource(std::function<std::optional<core::Shift>()> source);
    void setPrintContext(std::function<core::PrintContext()> context);
    // Where pictures and messages are shared (the desktop's way by default); borrowed.
    void setShareUi(data::ShareUi *share);

    QString who() const { return _who(); }
    // "🧾 R-0001 · Noy", with the deposit and what is left of the cart's total when there
    // is a deposit; empty without a loaded ticket.
    QString activeHoldBanner() const;
    QString statusUrl(const core::HoldTicket &ticket) const;
    // The ticket's outputs, shared with the dialogs and the list.
    std::shared_ptr<HoldOutputs> outputs() const { return _outputs; }

    // The cart as a held bill; `refresh` runs once the cart was emptied (the cart sheet).
    QCoro::Task<> holdCart(std::function<void()> refresh = {});
    // The held bills list, at the detail of `openId` when given.
    void openHolds(std::optional<QString> openId = std::nullopt);
    // A ticket handed back by the list into the cart (asking first when the cart has lines).
    QCoro::Task<> loadTicket(core::HoldTicket ticket);

private:
    bool screenShown() const;
    void followCart();

    QPointer<QWidget> _screen;
    CounterServices _services;
    CounterModel &_counter;
    CounterSettings &_settings;
    core::ShopUser _user;
    std::function<QString()> _who;
    std::function<std::optional<core::Shift>()> _shift;
    std::function<core::PrintContext()> _printContext;
    std::unique_ptr<data::ShareUi> _desktopShare;
    data::ShareUi *_share = nullptr;
    std::shared_ptr<HoldOutputs> _outputs;
};

} // namespace ui
