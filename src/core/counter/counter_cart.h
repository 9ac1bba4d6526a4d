#pragma once

// The counter's cart together with the state that belongs to this one cart and goes when it
// is cleared: the queue number reserved for it, the number the customer display previews, the
// table round it continues (table name and what the kitchen was already sent), the marks of
// the tables' bills pulled into it and the held bill being edited or paid. The table the cart
// is being ordered for is the cashier's choice of destination, kept by the counter
// (CounterModel), not here: clearing the cart keeps it.
// Value type; event-loop thread.

#include "core/holds/hold_ticket.h"
#include "core/sale/cart.h"
#include "core/sale/table_pull_mark.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace core {

struct CounterCart
{
    Cart cart;
    std::optional<HoldTicket> activeHold;
    qint64 reservedQueueNo = 0; // 0: none reserved
    qint64 previewQueueNo = 0; // 0: none previewed
    QString roundTable; // the table whose round this cart continues
    QHash<QString, qint64> roundSent; // quantities per line signature already sent
    TablePullMarks pulls; // the tables' bills pulled into this cart

    // Empties the cart and forgets everything above.
    void clear();
    // A business document pulled back: its lines replace the cart's and no held bill stays
    // active, so paying afterwards settles none. Queue numbers and the table state stay.
    void pullDocument(QList<CartItem> lines);
};

} // namespace core
