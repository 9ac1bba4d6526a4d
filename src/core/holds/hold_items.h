#pragma once

// Between a held bill's stored lines and cart lines. Inline pictures ("data:" URLs) never
// enter a ticket document: they would bloat every sync of "holds"; links and file paths stay.
// Stateless; any thread.

#include "base/json.h"
#include "core/holds/hold_ticket.h"
#include "core/sale/cart_item.h"

#include <QList>

namespace core {

// The ticket's lines as cart lines, in order; DecodeError for a line that does not read.
QList<CartItem> cartFromHold(const HoldTicket &ticket, const QString &currency);

// The cart lines as stored maps, the product's and the toppings' inline pictures emptied.
QList<base::Json> holdItemsFromCart(const QList<CartItem> &lines);

} // namespace core
