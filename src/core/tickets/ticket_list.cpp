#include "core/tickets/ticket_list.h"

#include <algorithm>

namespace core {

TicketList ticketList(std::vector<const Ticket *> tickets, const QString &search, TicketFilter filter, qint64 nowMs)
{
    TicketList list;
    const QString query = normalizeTicketCode(search);
    list.searching = !query.isEmpty();
    const TicketDay day(nowMs);
    // What is listed is picked first and only that is put newest first (a stable sort: the
    // same order as picking from the whole set sorted), then a search keeps its newest 100.
    for (const Ticket *t : tickets) {
        const bool inside = t->kind == TicketKind::Parking && t->open();
        const bool today = day.holds(t->issuedMs) || (t->usedMs >= 1 && day.holds(t->usedMs));
        list.inside += inside ? 1 : 0;
        list.today += today ? 1 : 0;
        if (list.searching) {
            if (t->code.contains(query) || normalizeTicketCode(t->plate).contains(query))
                list.rows.push_back(t);
        } else if (filter == TicketFilter::Inside ? inside : today) {
            list.rows.push_back(t);
        }
    }
    std::stable_sort(list.rows.begin(), list.rows.end(),
            [](const Ticket *a, const Ticket *b) { return a->issuedMs > b->issuedMs; });
    if (list.searching && int(list.rows.size()) > TicketList::kSearchLimit)
        list.rows.resize(TicketList::kSearchLimit);
    return list;
}

} // namespace core
