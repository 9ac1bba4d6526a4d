/*
 * Filters, sorts and counts held bills, and works out the JSON fields that a job step or a
 * cancellation writes. The functions change no ticket themselves: they read the one passed in and
 * return new lists or fields for the caller to store. For a cancellation, holdCancelRefusal() is
 * asked first, since holdCancelFields() does not repeat its shift check.
 */
#include "core/holds/hold_list.h"

#include "core/holds/hold_refusal.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace core {

namespace {

// 2^62 ms lies far beyond real due times, so tickets without one sort last.
constexpr qint64 kNoDue = qint64(1) << 62;

QString withoutBlanks(QString s)
{
    s.remove(u' ');
    return s;
}

// Returns the full history with the new entry at its end, not the entry alone, so `stored` has to
// be the current ticket.
base::Json historyWith(const HoldTicket &stored, const QString &job, qint64 nowMs,
        const QString &by)
{
    base::Json list = base::Json::array();
    for (const base::Json &e : stored.history)
        list.push_back(e);
    list.push_back(HoldTicket::historyEntry(job, nowMs, by));
    return list;
}

} // namespace

HoldCounts holdCounts(const QList<HoldTicket> &tickets)
{
    HoldCounts c;
    for (const HoldTicket &t : tickets) {
        // A ticket with any other status is counted nowhere.
        if (t.status == HoldTicket::open)
            ++c.open;
        else if (t.status == HoldTicket::done)
            ++c.done;
        else if (t.status == HoldTicket::cancelled)
            ++c.cancelled;
    }
    return c;
}

bool holdMatches(const HoldTicket &t, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    if (t.label().toLower().contains(q) || t.customerName.toLower().contains(q)
            || t.note.toLower().contains(q))
        return true;
    QString digits;
    for (QChar c : q)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // "no. 0012" leaves "0012", then "12", which equals ticket number 12. A query of zeros leaves
    // nothing and skips the number test.
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (!digits.isEmpty() && QString::number(t.no) == digits)
        return true;
    // "20 55" finds the phone "2055 1234". The query has a non-blank character by now, so it
    // cannot shrink to an empty text that matches every phone.
    return withoutBlanks(t.phone).contains(withoutBlanks(q));
}

QList<HoldTicket> holdsForTab(const QList<HoldTicket> &tickets, const QString &tab,
        const QString &query)
{
    QList<HoldTicket> out;
    for (const HoldTicket &t : tickets)
        if (t.status == tab && holdMatches(t, query))
            out << t;
    if (tab == HoldTicket::open) {
        // Being stable, the sort keeps list order among tickets with equal keys. A ready ticket
        // due at 500 comes before an unfinished one due at 100, and that one before an unfinished
        // one with no due time.
        std::stable_sort(out.begin(), out.end(), [](const HoldTicket &a, const HoldTicket &b) {
            const bool ra = a.job == QStringLiteral("ready");
            const bool rb = b.job == QStringLiteral("ready");
            if (ra != rb)
                return ra;
            return (a.dueMs > 0 ? a.dueMs : kNoDue) < (b.dueMs > 0 ? b.dueMs : kNoDue);
        });
    }
    return out;
}

base::Json holdJobFields(const HoldTicket &stored, const QString &jobId, qint64 nowMs,
        const QString &by)
{
    return base::Json{{"job", base::toStd(jobId)},
            {"history", historyWith(stored, jobId, nowMs, by)}};
}

std::optional<HoldRefusal> holdCancelRefusal(const HoldTicket &ticket, bool refund,
        const std::optional<QString> &shiftId)
{
    const bool hasShift = shiftId && !shiftId->isEmpty();
    // Giving no money back, having no deposit or refunding by transfer each passes without a
    // shift.
    if (refund && ticket.deposit.isPositive() && ticket.depositMethod == QStringLiteral("Cash") && !hasShift)
        return HoldRefusal(
                QStringLiteral("ຄືນມັດຈຳເປັນເງິນສົດ ຕ້ອງເປີດກະກ່ອນ — ເງິນທີ່ອອກຈາກລິ້ນຊັກຈະໄດ້ຫັກໃນກະຖືກ"),
                QStringLiteral("ຍັງບໍ່ໄດ້ເປີດກະ"),
                QStringLiteral("ກັບໄປໜ້າຂາຍ → ເມນູ ☰ → ເປີດ / ປິດກະ ແລ້ວມາຍົກເລີກໃບນີ້ອີກຄັ້ງ\n"
                               "ຫຼື ເລືອກ \"ບໍ່ຄືນມັດຈຳ\" ຖ້າບໍ່ໄດ້ຄືນເງິນ"));
    return std::nullopt;
}

base::Json holdCancelFields(const HoldTicket &stored, const QString &reason, bool refund,
        const std::optional<QString> &shiftId, qint64 nowMs, const QString &by)
{
    base::Json f = base::Json::object();
    f["status"] = base::toStd(HoldTicket::cancelled);
    f["cancelReason"] = base::toStd(reason.trimmed());
    f["doneMs"] = nowMs;
    // The refund is the whole stored deposit, by the method it was paid with.
    if (refund && stored.deposit.isPositive()) {
        f["refund"] = base::jReal(stored.deposit.toDouble());
        f["refundMethod"] = base::toStd(stored.depositMethod);
        f["refundMs"] = nowMs;
        f["refundShiftId"] = base::toStd(shiftId.value_or(QString()));
    }
    // The status word goes into the history as a step, while the ticket's own `job` is not among
    // the fields.
    f["history"] = historyWith(stored, HoldTicket::cancelled, nowMs, by);
    return f;
}

QString holdHistoryLabel(const base::Json &entry, const QString &kindId)
{
    const auto it = entry.find("job");
    const QString job = it != entry.end() && it->is_string() ? base::toQ(it->get<std::string>())
                                                             : QString();
    // This and "picked" are no steps of any kind; holdJobOf() would label them "received", so they
    // are handled before it.
    if (job == HoldTicket::cancelled)
        return QStringLiteral("❌ ຍົກເລີກ");
    if (job == QStringLiteral("picked"))
        return QStringLiteral("🤝 ລູກຄ້າຮັບແລ້ວ");
    return holdJobOf(job, kindId).text();
}

} // namespace core
