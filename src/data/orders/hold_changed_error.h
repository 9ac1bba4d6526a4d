#pragma once

// A held bill that changed after it was loaded into the cart: paid or cancelled on another
// counter, or its deposit changed. The sale was refused with nothing stored; `stored` is the
// ticket as the shop holds it now (none when it is gone), for the counter to reload.

#include "base/error.h"
#include "core/holds/hold_ticket.h"

#include <optional>

namespace data {

class HoldChangedError : public base::Error
{
public:
    HoldChangedError(QString message, std::optional<core::HoldTicket> stored)
        : base::Error(std::move(message), QStringLiteral("held bill changed"))
        , _stored(std::move(stored))
    { }
    const std::optional<core::HoldTicket> &stored() const { return _stored; }

private:
    std::optional<core::HoldTicket> _stored;
};

} // namespace data
