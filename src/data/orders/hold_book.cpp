/*
 * Reads and writes held-bill tickets as documents of the "holds" collection. HoldBook's changes to
 * an existing ticket go through openTicket, which reloads it and refuses one that is gone or
 * closed; the core hold functions then work out the fields from that stored ticket, and a merge
 * writes them. A new ticket takes its number from a counter document inside the same transaction
 * that stores it.
 */
#include "data/orders/hold_book.h"

#include "base/clock.h"
#include "base/random.h"
#include "core/holds/hold_link.h"
#include "core/holds/hold_list.h"
#include "core/holds/hold_refusal.h"
#include "data/runtime/server_settings.h"
#include "data/store/pos_repository.h"
#include "data/tables/table_pulls.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace data {

namespace {

const QString kHolds = QStringLiteral("holds");

} // namespace

qint64 nextHoldNo(PosRepository &repo)
{
    const QString meta = QStringLiteral("meta");
    const QString seq = QStringLiteral("hold_seq");
    // The count is raised before it is read, so the value read back is the one this call took: a
    // stored 41 becomes 42 and 42 is returned.
    repo.documents().incField(meta, seq, QStringLiteral("n"), base::Json(1));
    const std::optional<base::Json> doc = repo.documents().doc(meta, seq);
    if (!doc || !doc->is_object())
        return 1;
    const auto n = doc->find("n");
    if (n == doc->end() || !n->is_number())
        return 1;
    // A count held as a real number is cut to a whole one, so 12.0 gives 12.
    const qint64 v = n->is_number_integer() ? n->get<qint64>() : qint64(n->get<double>());
    return v < 1 ? 1 : v;
}

core::HoldLinkHosts holdLinkHosts(const ServerSettings &settings)
{
    return {settings.defaultServerUrl, settings.publicWebUrl};
}

QList<core::HoldTicket> loadHolds(PosRepository &repo, const QString &currency)
{
    QList<core::HoldTicket> out;
    for (const base::Json &d : repo.documents().docs(kHolds))
        out << core::HoldTicket::fromMap(d, currency);
    // The stable sort keeps tickets with equal createdMs in the order the store returned them.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return a.createdMs > b.createdMs;
    });
    return out;
}

HoldBook::HoldBook(PosRepository &repo, base::Random &random)
    : _repo(repo)
    , _random(random)
{ }

qint64 HoldBook::nowMs() const
{
    return _repo.clock().nowMs();
}

std::optional<core::HoldTicket> HoldBook::load(const QString &id, const QString &currency)
{
    const std::optional<base::Json> d = _repo.documents().doc(kHolds, id);
    if (!d)
        return std::nullopt;
    return core::HoldTicket::fromMap(*d, currency);
}

// Gives the stored ticket or throws, so callers can rely on the result existing and being open. A
// missing ticket and a closed one are told apart by the refusal thrown.
core::HoldTicket HoldBook::openTicket(const QString &id, const QString &currency)
{
    const std::optional<core::HoldTicket> stored = load(id, currency);
    if (!stored)
        throw core::HoldRefusal::missing();
    if (!stored->isOpen())
        throw core::HoldRefusal::closed(); // invariant 1
    return *stored;
}

core::HoldTicket HoldBook::save(const core::HoldForm &form, const QString &currency)
{
    // Checked before the transaction starts, so a refused form touches neither the counter nor a
    // ticket.
    if (const auto error = form.check())
        throw core::HoldRefusal(*error);
    const qint64 now = nowMs();
    core::HoldTicket saved;
    // One transaction: the number, the ticket and the end of the tables' rounds whose bills
    // the ticket now holds.
    _repo.atomically([&] {
        if (!form.isUpdate()) {
            // The number is consumed only once the checks passed.
            saved = form.newTicket(
                    core::newHoldId(_repo.clock(), _random), nextHoldNo(_repo), now);
            _repo.documents().setDoc(kHolds, saved.id, saved.toMap());
        } else {
            const QString id = form.inputs().existing->id;
            // Reloaded inside the transaction: the form's own copy of the ticket supplies only the
            // id here, and the update is worked out against what the store holds now.
            const core::HoldTicket stored = openTicket(id, currency);
            _repo.documents().setDoc(kHolds, id, form.updateFields(stored, now), PosRepository::Merge::Yes);
            // Read back after the merge so the result also carries the stored fields the form did
            // not change. The dereference relies on openTicket having found the ticket just above.
            saved = *load(id, currency);
        }
        TablePulls(_repo).settle(form.inputs().pulls);
    });
    return saved;
}

void HoldBook::setJob(
        const QString &ticketId, const QString &jobId, const QString &by, const QString &currency)
{
    const core::HoldTicket stored = openTicket(ticketId, currency);
    _repo.documents().setDoc(kHolds, ticketId, core::holdJobFields(stored, jobId, nowMs(), by),
            PosRepository::Merge::Yes);
}

void HoldBook::cancel(const QString &ticketId, const QString &reason, bool refund,
        const std::optional<QString> &shiftId, const QString &by, const QString &currency)
{
    const core::HoldTicket stored = openTicket(ticketId, currency);
    // Judged on the stored ticket, and thrown before the write, so a refused cancellation leaves
    // the ticket as it was.
    if (auto refusal = core::holdCancelRefusal(stored, refund, shiftId))
        throw *refusal;
    _repo.documents().setDoc(kHolds, ticketId,
            core::holdCancelFields(stored, reason, refund, shiftId, nowMs(), by),
            PosRepository::Merge::Yes);
}

} // namespace data
