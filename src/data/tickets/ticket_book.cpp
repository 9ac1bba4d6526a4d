/*
 * Turns ticket sales, exits and voids into documents stored under the ticket's code, and reads
 * them back for a day or a search. Whatever takes money writes its tickets and records its
 * ServiceSale inside one atomically block. The two list reads first narrow the documents down
 * through the store and then decode with Ticket::fromJson, which leaves out those it cannot read.
 */
#include "data/tickets/ticket_book.h"

#include "base/json_reader.h"
#include "base/random.h"
#include "core/money/shop_currency.h"
#include "core/tables/service_line.h"
#include "data/orders/service_sale.h"
#include "data/store/pos_repository.h"
#include "local_core/store/documents_store.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace data {

namespace {

const QString kTicketDocs = QStringLiteral("tickets");

// Whether a field's stored value, as the store reads it without decoding, may hold `query`
// once decoded: a text is checked as the decoding reads it; any other kind but a missing
// one is left to the decoded ticket.
bool ticketTextMayHold(const base::Json &value, const QString &query, bool normalize)
{
    if (value.is_null())
        return false;
    // Letting too much through is harmless, since search tests the decoded ticket again; turning a
    // possible match away here would lose it for good.
    if (!value.is_string())
        return true;
    const QString text = QString::fromStdString(value.get<std::string>());
    return (normalize ? core::normalizeTicketCode(text) : text).contains(query);
}

// The issue time a search orders by, as Ticket::fromJson reads it (whole milliseconds,
// missing as 0); none for a value that makes the ticket unreadable.
std::optional<qint64> searchIssuedMs(const base::Json &value)
{
    if (value.is_null())
        return 0;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    // The bound of 9e18 lies just below the largest qint64, about 9.22e18, so the cast below
    // cannot overflow. NaN and the infinities are refused as well.
    if (!std::isfinite(d) || std::fabs(d) > 9e18)
        return std::nullopt;
    // Cuts toward zero: 1700.9 gives 1700.
    return qint64(std::trunc(d));
}

} // namespace

TicketBook::TicketBook(PosRepository &repo, base::Random &random)
    : _repo(repo)
    , _random(random)
{
}

std::vector<core::Ticket> TicketBook::sell(
        const TicketSaleRequest &r, qint64 nowMs, const QString &currency)
{
    // An out-of-range count is adjusted without an error: 0 issues one ticket and 80 issues 50.
    // Callers should count the returned tickets, not what they asked for.
    const int count = r.type.kind == core::TicketKind::Parking ? 1 : std::clamp(r.count, 1, kMaxBatch);
    const QString plate = r.plate.trimmed().toUpper();
    // One id for the whole batch: it goes on every ticket and into the id of their sale.
    const QString batch = core::newTicketBatchId(nowMs, _random);
    std::vector<core::Ticket> tickets;
    tickets.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        tickets.push_back(core::Ticket::issue(r.type, batch, r.by, nowMs, plate, _random));
    // The sum only decides whether there is a sale at all: a free batch stores its tickets and
    // records none.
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
            // One line stands for the whole batch: three tickets at 20000 go in as the price 20000
            // with quantity 3.
            const core::CartItem line = core::serviceLineQty(
                    QStringLiteral("ticket:") + r.type.id, name, core::shopMoney(double(r.type.price), currency), count);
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

std::optional<core::Ticket> TicketBook::stored(const QString &code) const
{
    const std::optional<base::Json> doc = _repo.documents().doc(kTicketDocs, code);
    return doc ? core::Ticket::fromJson(*doc) : std::nullopt;
}

std::vector<core::Ticket> TicketBook::ofDay(const core::TicketDay &day) const
{
    // The ranges reach a millisecond past the day on both sides: a time stored with a
    // fraction is cut to whole milliseconds when read, and the day's own test (TicketDay::
    // holds) decides afterwards what counts.
    local_core::DocFieldRange range;
    range.kind = local_core::DocFieldRange::Kind::Number;
    // If the day ends at 2000, a stored 1999.7 reads as 1999 and belongs to it, though it lies
    // above 1999; the upper bound of 2000 still takes it in.
    range.lower = base::Json(day.startMs - 1);
    range.upper = base::Json(day.endMs);
    std::vector<base::Json> docs = _repo.documents().docsInRange(kTicketDocs, QStringLiteral("issuedMs"), range);
    for (base::Json &d : _repo.documents().docsInRange(kTicketDocs, QStringLiteral("usedMs"), range))
        docs.push_back(std::move(d));
    for (base::Json &d : _repo.documents().openParkingTickets())
        docs.push_back(std::move(d));
    std::vector<core::Ticket> out;
    QSet<QString> seen;
    for (const base::Json &d : docs) {
        // The three reads overlap: a ticket issued and used on the same day comes from both
        // ranges, and a parking ticket issued today and still open comes from the first and the
        // last. The first copy is kept, in the order of the reads, so the result is not sorted by
        // time.
        const QString id = base::jAnyText(d, "id");
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (std::optional<core::Ticket> t = core::Ticket::fromJson(d))
            out.push_back(std::move(*t));
    }
    return out;
}

std::vector<core::Ticket> TicketBook::search(const QString &query, int limit) const
{
    std::vector<core::Ticket> out;
    if (query.isEmpty() || limit < 1)
        return out;
    struct Candidate
    {
        QString id;
        qint64 issuedMs = 0;
    };
    std::vector<Candidate> candidates;
    for (const local_core::DocFieldValues &row : _repo.documents().docFieldValues(kTicketDocs,
                 {QStringLiteral("code"), QStringLiteral("plate"), QStringLiteral("issuedMs")})) {
        // The code is compared as stored and the plate in its normalized form, while the query is
        // used as given. Callers therefore pass a query that is already normalized, or plates may
        // be missed.
        if (!ticketTextMayHold(row.values[0], query, false) && !ticketTextMayHold(row.values[1], query, true))
            continue;
        if (const std::optional<qint64> issued = searchIssuedMs(row.values[2]))
            candidates.push_back({row.id, *issued});
    }
    // Sorting these light rows before any ticket is decoded lets the loop below stop as soon as it
    // has enough.
    std::stable_sort(candidates.begin(), candidates.end(),
            [](const Candidate &a, const Candidate &b) { return a.issuedMs > b.issuedMs; });
    for (const Candidate &c : candidates) {
        // Counts accepted tickets, not candidates, so one that fails to decode or match takes no
        // place from an older one.
        if (int(out.size()) >= limit)
            break;
        const std::optional<base::Json> doc = _repo.documents().doc(kTicketDocs, c.id);
        std::optional<core::Ticket> t = doc ? core::Ticket::fromJson(*doc) : std::nullopt;
        // The first pass also admits values that are not text, so the match is confirmed on the
        // decoded ticket.
        if (t && (t->code.contains(query) || core::normalizeTicketCode(t->plate).contains(query)))
            out.push_back(std::move(*t));
    }
    return out;
}

std::optional<core::Ticket> TicketBook::settleExit(const Exit &exit, const QString &currency)
{
    std::optional<core::Ticket> out;
    _repo.atomically([&] {
        const core::Ticket &t = exit.settled;
        // Only an exit decided offline is held against the stored ticket; otherwise `settled` is
        // written over whatever is there. The return leaves just the lambda: `out` stays empty,
        // which tells the caller of the refusal. A ticket the store does not hold is no obstacle.
        if (exit.offline)
            if (const std::optional<core::Ticket> now = stored(t.code); now && !now->open())
                return;
        write(t, exit.offline);
        if (exit.fee > 0) {
            const core::CartItem line = core::serviceLineQty(
                    QStringLiteral("parking:") + t.typeId, exit.lineName, core::shopMoney(double(exit.fee), currency), 1);
            // The explicit array keeps a single code a list, the same shape a batch sale has under
            // `tickets`.
            ServiceSale(_repo).record(exit.by, base::Json{{"tickets", base::Json::array({base::toStd(t.code)})}},
                    QStringLiteral("PRK-") + t.code, {line}, exit.method, exit.shiftId);
        }
        out = t;
    });
    return out;
}

void TicketBook::voidTicket(const QString &code, const QString &by, qint64 nowMs)
{
    // The merge touches these three fields only, so the price, the plate and the issue data stay
    // in the document.
    _repo.documents().setDoc(kTicketDocs, code,
            base::Json{{"status", "void"}, {"voidBy", base::toStd(by)}, {"voidMs", nowMs}},
            PosRepository::Merge::Yes);
}

void TicketBook::saveTypes(const std::vector<core::TicketType> &types)
{
    // Starts as an array, so an empty list of types is saved as [] and not as null.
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
