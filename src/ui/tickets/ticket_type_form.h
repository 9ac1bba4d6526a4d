#pragma once

// What the ticket type sheet edits, apart from its widgets: the fields as typed, the kind,
// the time switch and tariff choices, the icon, colour and sale switch, the tariff they make,
// the example fees, and the check that turns them into a type (or an error text). QtCore and
// core only; any thread.

#include "core/tickets/ticket.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

struct TicketTypeForm
{
    std::optional<core::TicketType> base; // none: a new type
    QString name;
    core::TicketKind kind = core::TicketKind::Entry;
    QString price; // the money fields as shown, grouped by thousands
    bool timed = false;
    QString hour;
    QString first;
    QString cap;
    qint64 block = 60;
    qint64 grace = 10;
    QString icon = QStringLiteral("ticket");
    quint32 color = core::TicketType::kDefaultColor;
    bool active = true;

    static TicketTypeForm of(const std::optional<core::TicketType> &type);
    // A field's whole number, thousands separators removed; 0 when it is none.
    static qint64 number(const QString &text);

    // Parking turns the untouched "ticket" icon into the motorbike.
    void setKind(core::TicketKind k);
    // The tariff being edited: parking with the time switch on, else none.
    std::optional<core::TimeRate> rate() const;
    // The fees of stays of 8, 70, 190 and 600 minutes, as (stay, fee) texts; empty without a
    // tariff or when it sets no price.
    std::vector<std::pair<QString, QString>> example(const QString &currencyWord) const;
    // The type to store, or the error to show. A new type gets its id from `nowMs`.
    std::variant<QString, core::TicketType> save(qint64 nowMs) const;
};

} // namespace ui
