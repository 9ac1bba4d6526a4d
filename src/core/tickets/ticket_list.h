#pragma once

// Which of the loaded tickets the list shows: the open parking tickets ("inside") or today's
// (issued or used today), newest first; a search sets the filter aside and shows the newest
// 100 whose code or plate holds the query, both read as codes are typed. Pure; any thread.

#include "core/tickets/ticket.h"

#include <vector>

namespace core {

enum class TicketFilter { Inside, Today };

struct TicketList
{
    static constexpr int kSearchLimit = 100;

    std::vector<const Ticket *> rows;
    int inside = 0; // the open parking tickets
    int today = 0; // issued today, or used today
    bool searching = false;
};

// `tickets` must outlive the list. Any range of Ticket.
template <typename Range> std::vector<const Ticket *> ticketPointers(const Range &tickets)
{
    std::vector<const Ticket *> out;
    for (const Ticket &t : tickets)
        out.push_back(&t);
    return out;
}
TicketList ticketList(std::vector<const Ticket *> tickets, const QString &search, TicketFilter filter, qint64 nowMs);

} // namespace core
