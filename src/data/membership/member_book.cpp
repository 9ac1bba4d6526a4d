/*
 * Reads members and their ledgers from the repository's documents and writes changes back as
 * merges and field increments. Nothing is cached: each read parses the stored documents again. A
 * change to an existing member runs inside _repo.atomically and calls stored() first, which throws
 * when the member is gone; limits and prices are then worked out from that fresh copy. Results
 * leave the transaction through a local that the lambda captures by reference. New members are
 * added without any such read.
 */
#include "data/membership/member_book.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "data/shift/shift_book.h"
#include "data/store/pos_repository.h"

#include <algorithm>

namespace data {

MemberBook::MemberBook(PosRepository &repo, const base::Clock &clock, QString currency)
    : _repo(repo)
    , _clock(clock)
    , _currency(std::move(currency))
{ }

QString MemberBook::ledgerOf(const QString &memberId)
{
    return kMembers + QLatin1Char('/') + memberId + QStringLiteral("/ledger");
}

std::vector<core::Member> MemberBook::members() const
{
    std::vector<core::Member> out;
    for (const base::Json &doc : _repo.documents().docs(kMembers)) {
        const auto name = doc.find("name");
        if (name == doc.end() || name->is_null())
            continue;
        // One document that fails to parse costs only its own row and a log line. member() has no
        // such catch, so there the error reaches the caller.
        try {
            out.push_back(core::Member::fromFirestore(base::jString(doc, "id"), doc, _currency));
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("MemberBook: member skipped: ") + base::errorText(e));
        }
    }
    // Members with equal names stay in the order the store listed them.
    std::stable_sort(out.begin(), out.end(),
            [](const core::Member &a, const core::Member &b) { return a.name < b.name; });
    return out;
}

std::optional<core::Member> MemberBook::member(const QString &id) const
{
    const std::optional<base::Json> doc = _repo.documents().doc(kMembers, id);
    if (!doc)
        return std::nullopt;
    return core::Member::fromFirestore(id, *doc, _currency);
}

std::vector<base::Json> MemberBook::ledger(const QString &memberId) const
{
    std::vector<base::Json> out;
    for (const base::Json &doc : _repo.documents().docs(ledgerOf(memberId))) {
        const auto at = doc.find("dateMs");
        if (at != doc.end() && !at->is_null())
            out.push_back(doc);
    }
    // The comparison is reversed to put the newest first; entries with the same `dateMs` keep the
    // store's order.
    std::stable_sort(out.begin(), out.end(), [](const base::Json &a, const base::Json &b) {
        return base::jDouble(a, "dateMs") > base::jDouble(b, "dateMs");
    });
    return out;
}

QMetaObject::Connection MemberBook::changes(QObject *context, std::function<void()> fn) const
{
    return _repo.documents().changes(context, [fn = std::move(fn)](const QString &collection) {
        // The slash keeps a collection such as "members2" from matching, while "members/7/ledger"
        // does match, so `fn` also runs for ledger entries. It is not told which member changed.
        if (collection == kMembers || collection.startsWith(kMembers + QLatin1Char('/')))
            fn();
    });
}

core::Member MemberBook::stored(const QString &memberId) const
{
    const std::optional<core::Member> m = member(memberId);
    if (!m)
        throw base::Error(kNotFound, QStringLiteral("member %1 is not stored").arg(memberId));
    return *m;
}

std::optional<QString> MemberBook::add(const QString &name, const QString &phone, bool wholesale)
{
    const QString n = name.trimmed();
    const QString p = phone.trimmed();
    // Text of spaces only trims to empty and is refused like a missing value; the trimmed forms
    // are what gets stored.
    if (n.isEmpty() || p.isEmpty())
        return std::nullopt;
    return _repo.documents().addDoc(kMembers,
            base::Json{{"name", n.toStdString()}, {"phone", p.toStdString()}, {"points", 0},
                    {"freeSpins", 0}, {"isWholesale", wholesale},
                    {"rewardHistory", base::Json::array()},
                    {"shopId", _repo.shopId().toStdString()}});
}

QString MemberBook::addAtPayment(const QString &name, const QString &phone)
{
    return _repo.documents().addDoc(kMembers,
            {{"name", base::toStd(name)}, {"phone", base::toStd(phone)}, {"points", 0},
                    {"freeSpins", 0}, {"balance", 0}, {"rewardHistory", base::Json::array()}});
}

void MemberBook::setWholesale(const QString &memberId, bool wholesale)
{
    _repo.atomically([&] {
        // Called only for its throw, which stops the merge below from writing a flag for a member
        // who is gone.
        stored(memberId);
        _repo.documents().setDoc(kMembers, memberId, base::Json{{"isWholesale", wholesale}},
                PosRepository::Merge::Yes);
    });
}

qint64 MemberBook::adjustPoints(const QString &memberId, qint64 delta)
{
    qint64 after = 0;
    _repo.atomically([&] {
        const core::Member m = stored(memberId);
        // Limits a removal to what is stored: with 30 points, a delta of -50 becomes max(-50, -30)
        // = -30 and the total 0, while a delta of 20 passes unchanged. A stored total below 0
        // counts as 0 here, so a removal then applies nothing and the total stays as it was.
        const qint64 applied = std::max(delta, -std::max<qint64>(m.points, 0));
        if (applied != 0)
            _repo.documents().incField(
                    kMembers, memberId, QStringLiteral("points"), base::Json(applied));
        // Worked out from the copy read in this transaction, not read back after the increment.
        after = m.points + applied;
    });
    return after;
}

void MemberBook::remove(const QString &memberId)
{
    _repo.atomically([&] {
        const core::Member m = stored(memberId);
        // Only a balance above 0 blocks the deletion; a member at 0 or overpaid (below 0) can be
        // removed.
        if (m.balance.isPositive())
            throw base::Error(kStillOwes,
                    QStringLiteral("member %1 owes %2").arg(memberId).arg(m.balance.toDouble()));
        _repo.documents().deleteDoc(kMembers, memberId);
    });
}

std::optional<MemberBook::Payment> MemberBook::collect(
        const QString &memberId, const base::Money &amount, const QString &method)
{
    std::optional<Payment> out;
    _repo.atomically([&] {
        const core::Member m = stored(memberId);
        // Handing over 100 on a debt of 80 takes 80, and Payment::amount tells the caller so. If
        // the amount or the balance is 0 or below, the smaller of the two is not positive, and the
        // lambda returns with nothing written.
        const base::Money paid = std::min(amount, m.balance);
        if (!paid.isPositive())
            return;
        Payment p;
        p.amount = paid;
        base::Json entry{{"type", "payment"}, {"amount", paid.toDouble()}, {"dateMs", _clock.nowMs()},
                {"method", method.toStdString()}, {"note", "ຮັບຊຳລະໜີ້"}};
        // Cash taken at the counter is in the drawer: the open shift counts it (an increment,
        // so payments on several counters add up).
        const std::optional<QString> shiftId =
                method == QLatin1String("Cash") ? ShiftBook(_repo).openShiftId() : std::nullopt;
        // The shift is looked up once inside the transaction, so the entry and the `debtCash`
        // increment below name the same one. A transfer, or cash with no shift open, changes only
        // the ledger and the balance.
        if (shiftId)
            entry["shiftId"] = base::toStd(*shiftId);
        p.entryId = _repo.documents().addDoc(ledgerOf(memberId), entry);
        _repo.documents().incField(
                kMembers, memberId, QStringLiteral("balance"), base::Json(-paid.toDouble()));
        if (shiftId)
            _repo.documents().incField(QStringLiteral("shifts"), *shiftId, QStringLiteral("debtCash"),
                    base::Json(paid.toDouble()));
        out = p;
    });
    return out;
}

std::optional<core::wheel::Charge> MemberBook::chargeWheel(const QString &memberId)
{
    std::optional<core::wheel::Charge> out;
    _repo.atomically([&] {
        const core::Member m = stored(memberId);
        // When the stored member can pay neither way, this is empty, both branches are passed over
        // and the caller gets none.
        out = core::wheel::chargeFor(m);
        if (out == core::wheel::Charge::FreeSpin)
            _repo.documents().incField(
                    kMembers, memberId, QStringLiteral("freeSpins"), base::Json(-1));
        else if (out == core::wheel::Charge::Points)
            _repo.documents().incField(kMembers, memberId, QStringLiteral("points"),
                    base::Json(-core::wheel::kSpinPoints));
    });
    return out;
}

bool MemberBook::chargeSlot(const QString &memberId)
{
    bool paid = false;
    _repo.atomically([&] {
        const core::Member m = stored(memberId);
        // A member with exactly kSpinPoints can pay and ends at 0; with one point less the result
        // is false and nothing is written.
        paid = m.points >= core::slot::kSpinPoints;
        if (paid)
            _repo.documents().incField(kMembers, memberId, QStringLiteral("points"),
                    base::Json(-core::slot::kSpinPoints));
    });
    return paid;
}

void MemberBook::recordPrize(const QString &memberId, const QString &history, qint64 points, bool freeSpin)
{
    _repo.atomically([&] {
        const core::Member m = stored(memberId);
        // The history line goes into a field of its own: a whole list written back would
        // drop a prize another counter recorded for the member meanwhile.
        if (!m.rewardHistory.contains(history)) {
            // Padding the time to 13 digits makes keys sort by time as text: 999 becomes
            // 0000000000999, ahead of 1700000000000. The new id keeps two prizes of the same
            // millisecond in separate fields.
            const QString key = QLatin1String(core::kMemberPrizePrefix)
                    + QString::number(_clock.nowMs()).rightJustified(13, u'0') + u'_' + _repo.newId();
            _repo.documents().setDoc(kMembers, memberId, base::Json{{base::toStd(key), base::toStd(history)}},
                    PosRepository::Merge::Yes);
        }
        if (points != 0)
            _repo.documents().incField(
                    kMembers, memberId, QStringLiteral("points"), base::Json(points));
        if (freeSpin)
            _repo.documents().incField(
                    kMembers, memberId, QStringLiteral("freeSpins"), base::Json(1));
    });
}

} // namespace data
