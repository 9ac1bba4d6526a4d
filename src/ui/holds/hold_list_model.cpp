/*
 * Turns the stored hold tickets into the counts, rows and texts that the list and the detail draw,
 * and passes job steps and cancellations back to the store. A change of "holds" runs reload(),
 * which refills _all; a new tab or search text leaves the store alone and filters _all again. Both
 * ways meet in rebuild(), which emits changed() once counts and visible tickets agree. The writes
 * leave these lists as they are, since the store's own notice brings the result back. The ticket
 * texts are built from the ticket passed in, so a caller wanting present data takes it from find()
 * or current() first.
 */
#include "ui/holds/hold_list_model.h"

#include "core/common/phone_links.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "base/money.h"
#include "core/holds/hold_kind.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart_item.h"
#include "data/orders/hold_book.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Formats in the device's local time zone. 0 is not treated as missing but gives the start of the
// epoch in 1970, which is why the pick-up texts test dueMs > 0 before calling.
QString date(qint64 ms, const QString &pattern)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(pattern);
}

// Anything but the exact text "Cash" reads as a transfer, an empty method included.
// refundSubtitle() splits the same way, so the two must change together.
QString methodWord(const QString &method)
{
    return method == u"Cash"_s ? u"ເງິນສົດ"_s : u"ໂອນ"_s;
}

} // namespace

HoldListModel::HoldListModel(HoldListContext context, QObject *parent)
    : QObject(parent)
    , _ctx(std::move(context))
{
    // The notice's argument is ignored: one changed ticket can move to another tab and shift the
    // counts, so the whole list is read again.
    if (_ctx.repo)
        _ctx.repo->documents().changes(
                this, [this](const QString &) { reload(); }, u"holds"_s);
    reload();
}

void HoldListModel::setTab(const QString &status)
{
    // Pressing the tab already shown must not emit changed(), which would make the screen throw
    // away its cards and build them again.
    if (status == _tab)
        return;
    _tab = status;
    rebuild();
}

void HoldListModel::setSearch(const QString &text)
{
    _search = text;
    rebuild();
}

void HoldListModel::reload()
{
    _all = _ctx.repo ? data::loadHolds(*_ctx.repo, _ctx.currency) : QList<core::HoldTicket>();
    rebuild();
}

void HoldListModel::rebuild()
{
    // Counted over _all, before tab and search apply, so the numbers on the tabs stand still while
    // someone types: with 3 open tickets and a search that fits one, the label still says 3.
    _counts = core::holdCounts(_all);
    _visible = core::holdsForTab(_all, _tab, _search);
    Q_EMIT changed();
}

QString HoldListModel::tabLabel(const QString &status) const
{
    if (status == core::HoldTicket::done)
        return u"ຮັບເຄື່ອງແລ້ວ (%1)"_s.arg(_counts.done);
    if (status == core::HoldTicket::cancelled)
        return u"ຍົກເລີກ (%1)"_s.arg(_counts.cancelled);
    return u"ຄ້າງຢູ່ (%1)"_s.arg(_counts.open);
}

QString HoldListModel::emptyText() const
{
    if (_tab == core::HoldTicket::open)
        return u"ຍັງບໍ່ມີບິນພັກ\nໃສ່ສິນຄ້າ/ຄ່າບໍລິການລົງກະຕ່າ ແລ້ວກົດ \"ພັກບິນ\""_s;
    return u"ບໍ່ມີລາຍການ"_s;
}

QString HoldListModel::cardTitle(const core::HoldTicket &ticket)
{
    return ticket.customerName.isEmpty() ? ticket.phone : ticket.customerName;
}

HoldDueLook HoldListModel::dueLook(const core::HoldTicket &ticket) const
{
    if (ticket.dueMs <= 0)
        return HoldDueLook::None;
    // The store's clock decides what is late; the system time stands in when there is no store.
    const qint64 now = _ctx.repo ? _ctx.repo->clock().nowMs() : QDateTime::currentMSecsSinceEpoch();
    // A closed ticket is never Late, however old its date. With now at 1000, an open ticket due at
    // 999 is Late, one due at 1000 is still Upcoming.
    return ticket.isOpen() && ticket.dueMs < now ? HoldDueLook::Late : HoldDueLook::Upcoming;
}

QString HoldListModel::cardDueText(const core::HoldTicket &ticket)
{
    return ticket.dueMs > 0 ? u"ນັດ "_s + date(ticket.dueMs, u"dd/MM/yy"_s) : QString();
}

QString HoldListModel::money(const base::Money &amount)
{
    return amount.format() + u' ' + core::ccyWord(amount.currency());
}

base::Money HoldListModel::stillDue(const core::HoldTicket &ticket)
{
    // A total of 24,000 with a deposit of 10,000 leaves 14,000; with a deposit of 30,000 the
    // difference of −6,000 becomes 0.
    return (ticket.total - ticket.deposit).atLeastZero();
}

QString HoldListModel::cardDepositLine(const core::HoldTicket &ticket)
{
    if (!ticket.deposit.isPositive())
        return {};
    return u"ມັດຈຳ "_s + money(ticket.deposit) + u" · ເຫຼືອ "_s + money(stillDue(ticket));
}

QUrl HoldListModel::telUrl(const QString &phone)
{
    return core::telUrl(phone);
}

QString HoldListModel::receivedLine(const core::HoldTicket &ticket)
{
    return u"ຮັບ: "_s + date(ticket.createdMs, u"dd/MM/yy HH:mm"_s) + u" · "_s + ticket.createdBy;
}

QString HoldListModel::pickUpLine(const core::HoldTicket &ticket)
{
    return ticket.dueMs > 0 ? u"ນັດຮັບ: "_s + date(ticket.dueMs, u"dd/MM/yy"_s) : QString();
}

QList<HoldItemRow> HoldListModel::itemRows(const core::HoldTicket &ticket)
{
    QList<HoldItemRow> rows;
    for (const base::Json &item : ticket.items) {
        QString name;
        double qty = 1;
        // These three defaults are what a line shows for a field that cannot be read: quantity 1
        // and amount 0 in the ticket's currency.
        base::Money amount = base::Money::ofUnits(0, ticket.total.currency());
        try {
            const core::CartItem line = core::CartItem::fromJson(item, ticket.total.currency());
            name = line.product.name;
            qty = double(line.quantity);
            amount = line.totalPrice;
        } catch (const std::exception &) {
            // A line this version cannot read still shows what it can.
            name = u"—"_s;
            // Presence and type are tested before each get, as a throw from inside this handler
            // would lose the whole list. The fields are independent: a line with a name and
            // quantity 2 but no totalPrice still gives "2 × name", with amount 0.
            if (item.is_object()) {
                const auto product = item.find("product");
                if (product != item.end() && product->is_object()) {
                    const auto n = product->find("name");
                    if (n != product->end() && n->is_string())
                        name = base::toQ(n->get<std::string>());
                }
                const auto q = item.find("quantity");
                if (q != item.end() && q->is_number())
                    qty = q->get<double>();
                const auto a = item.find("totalPrice");
                if (a != item.end() && a->is_number())
                    amount = core::shopMoney(a->get<double>(), ticket.total.currency());
            }
        }
        // Format 'g' drops trailing zeros, so 2.0 shows as "2" and 0.5 as "0.5"; 12 digits also
        // hide binary rounding, as in 0.1 + 0.2.
        rows.push_back({QString::number(qty, 'g', 12) + u" × "_s + name, amount.format()});
    }
    return rows;
}

QList<HoldSumRow> HoldListModel::sumRows(const core::HoldTicket &ticket)
{
    // The minus is written by hand in front of the positive amount, so the deposit row reads "−
    // 10,000" with its currency word.
    auto signedMoney = [](const base::Money &v) {
        return v.isNegative() ? u"− "_s + money(-v) : money(v);
    };
    QList<HoldSumRow> rows{{u"ລວມ"_s, signedMoney(ticket.total), HoldSumRow::Look::Bold}};
    if (ticket.deposit.isPositive()) {
        rows.push_back({u"ມັດຈຳ ("_s + methodWord(ticket.depositMethod) + u')',
                signedMoney(-ticket.deposit), HoldSumRow::Look::Deposit});
        rows.push_back({u"ເຫຼືອຕ້ອງຈ່າຍ"_s, signedMoney(stillDue(ticket)), HoldSumRow::Look::Due});
    }
    // The refund is a row of its own and does not enter stillDue().
    if (ticket.refund.isPositive())
        rows.push_back({u"ຄືນມັດຈຳແລ້ວ"_s, signedMoney(ticket.refund), HoldSumRow::Look::Refund});
    return rows;
}

QStringList HoldListModel::historyLines(const core::HoldTicket &ticket)
{
    QStringList lines;
    for (auto it = ticket.history.crbegin(); it != ticket.history.crend(); ++it) {
        const base::Json &e = *it;
        qint64 ms = 0;
        QString by;
        // A malformed entry keeps its line, with the epoch as its time and an empty name, so the
        // history shows as many lines as are stored.
        if (e.is_object()) {
            const auto m = e.find("ms");
            if (m != e.end() && m->is_number())
                ms = m->get<qint64>();
            const auto b = e.find("by");
            if (b != e.end() && b->is_string())
                by = base::toQ(b->get<std::string>());
        }
        lines << date(ms, u"dd/MM/yy HH:mm"_s) + u" · "_s + core::holdHistoryLabel(e, ticket.kind)
                        + u" · "_s + by;
    }
    return lines;
}

QString HoldListModel::payLabel(const core::HoldTicket &ticket)
{
    return u"ລູກຄ້າມາຮັບ → ຄິດເງິນ "_s + money(stillDue(ticket));
}

QString HoldListModel::cancelTitle(const core::HoldTicket &ticket)
{
    return u"ຍົກເລີກ "_s + ticket.label() + u'?';
}

QString HoldListModel::refundTitle(const core::HoldTicket &ticket)
{
    return u"ຄືນມັດຈຳ "_s + money(ticket.deposit) + u" ໃຫ້ລູກຄ້າ"_s;
}

QString HoldListModel::refundSubtitle(const core::HoldTicket &ticket)
{
    return ticket.depositMethod == u"Cash"_s ? u"ເງິນສົດອອກຈາກລິ້ນຊັກກະນີ້"_s
                                              : u"ມັດຈຳເປັນເງິນໂອນ — ໂອນຄືນເອງ"_s;
}

std::optional<core::HoldTicket> HoldListModel::find(const QString &id) const
{
    // The random source is needed even for this read, because HoldBook is built with it.
    if (!_ctx.repo || !_ctx.random || id.isEmpty())
        return std::nullopt;
    // Loads from the store and not from _all, so the ticket is found whatever tab or search is
    // set.
    return data::HoldBook(*_ctx.repo, *_ctx.random).load(id, _ctx.currency);
}

core::HoldTicket HoldListModel::current(const core::HoldTicket &fallback) const
{
    return find(fallback.id).value_or(fallback);
}

void HoldListModel::setJob(const QString &ticketId, const QString &jobId)
{
    BASE_CHECK(_ctx.repo && _ctx.random, return);
    data::HoldBook(*_ctx.repo, *_ctx.random).setJob(ticketId, jobId, _ctx.staffName, _ctx.currency);
}

void HoldListModel::cancel(const QString &ticketId, const QString &reason, bool refund)
{
    BASE_CHECK(_ctx.repo && _ctx.random, return);
    // A refusal thrown here passes through to the caller, which has to catch it and tell the user.
    data::HoldBook(*_ctx.repo, *_ctx.random)
            .cancel(ticketId, reason, refund, _ctx.shiftId, _ctx.staffName, _ctx.currency);
}

} // namespace ui

#include "moc_hold_list_model.cpp"
