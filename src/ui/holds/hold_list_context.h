#pragma once

// What the held bills list is opened with: the shop's store, the person acting, the open
// shift (cash refunds come out of its drawer), whether cancelling is allowed, the ticket's four
// outputs, the ticket whose detail opens at once, and where the ticket chosen for payment goes.
// Filled by the counter; the page lives on it as long as the list is shown. Event-loop thread.

#include "core/holds/hold_ticket.h"
#include "core/money/shop_currency.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace base {
class Random;
}

namespace core {
class UrlOpener;
}

namespace data {
class PosRepository;
}

namespace ui {

// The outputs of a ticket; each reports its own failure over `context` and returns at once.
struct HoldActions
{
    using Action = std::function<void(QWidget *context, const core::HoldTicket &ticket)>;
    Action print; // the receipt ticket
    Action printA5; // the A5 job ticket on paper
    Action shareImage; // the A5 job ticket as a picture
    Action shareLink; // the status message
};

struct HoldListContext
{
    data::PosRepository *repo = nullptr; // borrowed; outlives the page
    base::Random *random = nullptr; // borrowed; the secure source in the product
    core::UrlOpener *urls = nullptr; // the phone button's dialler; null: it opens nothing
    QString currency = core::ShopCurrency::kip; // the shop's base currency, of the tickets
    QString staffName;
    std::optional<QString> shiftId;
    bool canVoid = false;
    HoldActions actions;
    std::optional<QString> openId;
    // The ticket picked for payment; the list has closed when it is called.
    std::function<void(const core::HoldTicket &ticket)> onChosen;
};

} // namespace ui
