#include "core/tickets/ticket_list.h"

#include <algorithm>

namespace core {

TicketList ticketList(std::vector<const Ticket *> tickets, const QString &search, TicketFilter filter, qint64 nowMs)
{
    TicketList list;
    const QString query = normalizeTicketCode(search);
    list.searching = !query.isEmpty();
    std::stable_sort(tickets.begin(), tickets.end(),
            [](const Ticket *a, const Ticket *b) { return a->issuedMs > b->issuedMs; });
    for (const Ticket *t : tickets) {
        const bool inside = t->kind == TicketKind::Parking && t->open();
        const bool today = sameTicketDay(t->issuedMs, nowMs) || (t->usedMs >= 1 && sameTicketDay(t->usedMs, nowMs));
        list.inside += inside ? 1 : 0;
        list.today += today ? 1 : 0;
        if (list.searching) {
            if (int(list.rows.size()) < TicketList::kSearchLimit
                    && (t->code.contains(query) || normalizeTicketCode(t->plate).contains(query)))
                list.rows.push_back(t);
        } else if (filter == TicketFilter::Inside ? inside : today) {
            list.rows.push_back(t);
        }
    }
    return list;
}

} // namespace core
