#include "data/tickets/ticket_book.h"

#include "base/random.h"
#include "core/tables/service_line.h"
#include "core/tables/time_rate.h"
#include "data/orders/service_sale.h"
#include "data/store/pos_repository.h"

#include <algorithm>

namespace data {

namespace {

const QString kTicketDocs = QStringLiteral("tickets");

} // namespace

TicketBook::TicketBook(PosRepository &repo, base::Random &random)
    : _repo(repo)
    , _random(random)
{
}

std::vector<core::Ticket> TicketBook::sell(
        const TicketSaleRequest &r, qint64 nowMs, const QString &currency)
{
    const int count = r.type.kind == core::TicketKind::Parking ? 1 : std::clamp(r.count, 1, kMaxBatch);
    const QString plate = r.plate.trimmed().toUpper();
    const QString batch = core::newTicketBatchId(nowMs, _random);
    std::vector<core::Ticket> tickets;
    tickets.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        tickets.push_back(core::Ticket::issue(r.type, batch, r.by, nowMs, plate, _random));
    qint64 sum = 0;
    base::Json codes = base::Json::array();
    for (const core::Ticket &t : tickets) {
        sum += t.price;
        codes.push_back(base::toStd(t.code));
    }
    _repo.atomically([&] {
        // The sale is queued before its tickets: the server issues a paid ticket only when
        // the sale that lists its code is already stored.
        if (sum > 0) {
            QString name = QStringLiteral("ປີ້ ") + r.type.name;
            if (!plate.isEmpty())
                name += QStringLiteral(" (") + plate + QStringLiteral(")");
            const core::CartItem line = core::serviceLineQty(
                    QStringLiteral("ticket:") + r.type.id, name, double(r.type.price), count, currency);
            ServiceSale(_repo).record(r.by, base::Json{{"tickets", codes}}, QStringLiteral("TKT-") + batch, {line},
                    r.method, r.shiftId);
        }
        for (const core::Ticket &t : tickets)
            _repo.documents().setDoc(kTicketDocs, t.code, t.toJson());
    });
    return tickets;
}

void TicketBook::write(const core::Ticket &ticket, bool offline)
{
    base::Json doc = ticket.toJson();
    if (offline)
        doc["offline"] = true;
    _repo.documents().setDoc(kTicketDocs, ticket.code, doc);
}

void TicketBook::settleExit(const TicketExit &exit, const QString &currency)
{
    const core::Ticket &ticket = exit.ticket;
    _repo.atomically([&] {
        write(exit.settled, exit.offline);
        if (exit.fee > 0) {
            QString name = QStringLiteral("ຄ່າຈອດ ") + ticket.typeName;
            if (!ticket.plate.isEmpty())
                name += QStringLiteral(" ") + ticket.plate;
            name += QStringLiteral(" (") + core::durationText(core::Duration(exit.nowMs - ticket.issuedMs))
                    + QStringLiteral(")");
            const core::CartItem line = core::serviceLineQty(
                    QStringLiteral("parking:") + ticket.typeId, name, double(exit.fee), 1, currency);
            ServiceSale(_repo).record(exit.by,
                    base::Json{{"tickets", base::Json::array({base::toStd(ticket.code)})}},
                    QStringLiteral("PRK-") + ticket.code, {line}, exit.method, exit.shiftId);
        }
    });
}

void TicketBook::voidTicket(const QString &code, const QString &by, qint64 nowMs)
{
    _repo.documents().setDoc(kTicketDocs, code,
            base::Json{{"status", "void"}, {"voidBy", base::toStd(by)}, {"voidMs", nowMs}},
            PosRepository::Merge::Yes);
}

void TicketBook::saveTypes(const std::vector<core::TicketType> &types)
{
    base::Json list = base::Json::array();
    for (const core::TicketType &t : types)
        list.push_back(t.toJson());
    _repo.documents().saveShopConfig(base::Json{{"ticketTypes", list}});
}

void TicketBook::saveEvent(const QString &event)
{
    _repo.documents().saveShopConfig(base::Json{{"ticketEvent", base::toStd(event.trimmed())}});
}

} // namespace data
