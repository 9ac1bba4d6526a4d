/*
 * Corrects bills that were already booked: an edit swaps the old bill's effects for the new one's,
 * and a void takes them back. applyVoid, voidStored and cancelAwaiting all run through reverse and
 * differ in whether a bill absent from the store may be reversed and which status it must have.
 * Stock, points, debt and order status change in one transaction; only after it are the caller's
 * lists and the preference mirrors brought into line, so a transaction that throws leaves those
 * untouched.
 */
#include "data/orders/order_corrections.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "core/sale/cart_item.h"
#include "data/orders/counter_mirrors.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"

#include <cmath>
#include <map>

namespace data {

namespace {

const QString kMembers = QStringLiteral("members");
const QString kUnits = QStringLiteral("units");
const QString kAwaiting = QStringLiteral("awaiting");

// The sale's rule: one point per full 10,000 of the bill's total, only for a member's bill.
qint64 pointsFor(const core::Order &order)
{
    // Part steps are dropped: a member's bill of 29,999 earns 2 points, and one of 9,999 earns
    // none.
    return order.memberId && !order.memberId->isEmpty()
            ? qint64(std::floor(order.totalAmount.toDouble() / 10000.0))
            : 0;
}

// The sold unit of a serial line goes back into stock: its record "in_stock" again, the
// product's stock +1 with one movement. The unit this order sold is preferred.
void returnSerialUnit(PosRepository &repo, StockBook &stock, const core::Order &order,
        const core::CartItem &line, const QString &reason)
{
    // A sold unit with the same product and serial number is a candidate. One naming this order
    // ends the search; otherwise the first candidate found is used.
    std::optional<base::Json> unit;
    for (const base::Json &doc : repo.documents().docs(kUnits)) {
        if (base::jTextOnly(doc, "productId") != line.product.id
                || base::jTextOnly(doc, "imei") != line.imei
                || base::jTextOnly(doc, "status") != u"sold")
            continue;
        if (base::jTextOnly(doc, "orderId") == order.id) {
            unit = doc;
            break;
        }
        if (!unit)
            unit = doc;
    }
    // With no sold record left to return, stock is not raised either, so the unit records and the
    // product count move together.
    if (!unit)
        return;
    // The merge clears what the sale wrote on the unit and leaves its other fields as stored.
    repo.documents().setDoc(kUnits, base::jTextOnly(*unit, "id"),
            {{"status", "in_stock"}, {"soldMs", nullptr}, {"orderId", ""}, {"memberId", ""},
                    {"customerName", ""}, {"warrantyEndMs", nullptr}},
            PosRepository::Merge::Yes);
    const core::Product &p = line.product;
    stock.move(p.id, p.name + QStringLiteral(" (IMEI ") + line.imei + QLatin1Char(')'), 1,
            reason, double(p.stock));
}

} // namespace

QString OrderCorrections::unpaidReason()
{
    return QStringLiteral("ຍົກເລີກ (ລໍຖ້າຊຳລະ ບໍ່ໄດ້ຈ່າຍ)");
}

OrderCorrections::OrderCorrections(PosRepository &repo, QString user, base::Prefs *mirrors)
    : _repo(repo)
    , _user(std::move(user))
    , _mirrors(mirrors)
{ }

// Guards the member writes of both edits and voids: a bill may name a member who is no longer
// stored, and then points, ledger and balance are left alone.
bool OrderCorrections::memberStored(const QString &memberId)
{
    return !memberId.isEmpty() && _repo.documents().doc(kMembers, memberId).has_value();
}

qint64 OrderCorrections::applyEdit(
        const core::Order &old, const core::Order &edited, CounterLists *lists)
{
    const qint64 earned = pointsFor(edited);
    // What the old bill did to a member's points is undone, and what the edited bill does is
    // booked; a bill moved to another member corrects both.
    std::map<QString, qint64> points;
    // Undoing gives back redeemed points and takes away earned ones. With 5 redeemed and 3 earned
    // the old bill adds 2; if the edited bill earns 4 and still redeems 5 it adds -1, and the same
    // member ends with +1.
    if (old.memberId && !old.memberId->isEmpty())
        points[*old.memberId] += old.pointsRedeemed - old.pointsEarned;
    if (edited.memberId && !edited.memberId->isEmpty())
        points[*edited.memberId] += earned - edited.pointsRedeemed;

    StockBook stock(_repo, _user);
    stock.forSale(old.id);
    _repo.atomically([&] { // invariant 1
        // Serial units stay sold: an edit changes amounts, not which unit left the shop.
        for (const core::CartItem &line : old.items) {
            // The old quantity goes back in full before the edited one is taken out. A line edited
            // from 3 to 2 makes movements of +3 and -2, so stock rises by 1.
            if (line.imei.isEmpty())
                stock.applyLine(line, line.quantity, StockBook::editBackReason());
        }
        for (const core::CartItem &line : edited.items) {
            if (line.imei.isEmpty())
                stock.applyLine(line, -line.quantity, StockBook::editOutReason());
        }
        for (const auto &[memberId, change] : points) {
            if (change != 0 && memberStored(memberId))
                _repo.documents().incField(
                        kMembers, memberId, QStringLiteral("points"), base::Json(change));
        }
        // Only the earned points are written to the stored order here; the other edited fields are
        // not saved by this method.
        if (_repo.orders().orderExists(edited.id))
            _repo.orders().updateOrder(edited.id, {{"pointsEarned", earned}});
    });

    if (!lists)
        return earned;
    for (core::Product &p : lists->products) {
        // Products the stock book moved are read again from the store, so the list shows the
        // stored count and not one worked out here.
        if (!stock.touched().contains(p.id))
            continue;
        if (std::optional<core::Product> stored =
                        _repo.catalogue().productById(p.id, edited.finalAmount.currency()))
            p = std::move(*stored);
    }
    for (core::Member &m : lists->members) {
        // The list gets the same net change as the store, added to the points it already shows.
        if (const auto it = points.find(m.id); it != points.end())
            m.points += it->second;
    }
    for (core::Order &o : lists->sales) {
        if (o.id == old.id)
            o = edited.copyWith({.pointsEarned = earned});
    }
    if (_mirrors) {
        CounterMirrors::saveProducts(*_mirrors, lists->products);
        CounterMirrors::saveSales(*_mirrors, lists->sales);
        CounterMirrors::saveMembers(*_mirrors, lists->members);
    }
    return earned;
}

bool OrderCorrections::applyVoid(const core::Order &order, const QString &reason,
        const QString &currency, CounterLists *lists)
{
    // Copy::Allowed lets a bill the store does not hold be reversed from the caller's copy. The
    // result is false when the bill was voided already.
    return reverse(order, reason, std::nullopt, Copy::Allowed, lists, currency) == Outcome::Done;
}

OrderCorrections::Outcome OrderCorrections::reverse(const core::Order &given, const QString &reason,
        const std::optional<QString> &requiredStatus, Copy copy, CounterLists *lists,
        const QString &currency)
{
    // This form of the reason goes on the stock movements and the ledger entry; the order itself
    // keeps the reason as given.
    const QString why = StockBook::voidReason(reason);
    Outcome outcome = Outcome::Done;
    core::Order order = given;

    StockBook stock(_repo, _user);
    stock.forSale(given.id);
    _repo.atomically([&] { // invariant 1
        // What was booked is decided from the stored bill, read inside the transaction: a
        // copy from a list shown earlier (here or on another counter) may be stale.
        const std::optional<base::Json> stored = _repo.orders().orderDoc(given.id);
        if (stored)
            order = core::Order::fromJson(*stored, currency, _repo.clock());
        if (!stored && copy == Copy::Refused) {
            outcome = Outcome::Missing;
            return;
        }
        // Checked before the first write, so a repeated void returns AlreadyHandled without
        // putting stock, points or debt back twice.
        if (order.status == u"voided" // invariant 2
                || (requiredStatus && order.status != *requiredStatus)) {
            outcome = Outcome::AlreadyHandled;
            return;
        }
        if (stored)
            _repo.orders().updateOrder(
                    order.id, {{"status", "voided"}, {"voidReason", base::toStd(reason)}});
        const QString memberId = order.memberId.value_or(QString());
        for (const core::CartItem &line : order.items) {
            if (!line.imei.isEmpty())
                returnSerialUnit(_repo, stock, order, line, why);
            else
                stock.applyLine(line, line.quantity, why);
        }
        // Leaves only the transaction's function: the void and the stock written above stand, and
        // just the member's part is skipped.
        if (!memberStored(memberId))
            return;
        // The opposite of what the sale did: 10 points redeemed and 3 earned give the member 7
        // back. Equal amounts cancel out and need no write.
        if (order.pointsRedeemed != order.pointsEarned)
            _repo.documents().incField(kMembers, memberId, QStringLiteral("points"),
                    base::Json(order.pointsRedeemed - order.pointsEarned));
        // The debt of a credit sale goes with it, and the member's ledger says why.
        if (order.creditBalance.isPositive()) {
            _repo.documents().addDoc(
                    kMembers + QLatin1Char('/') + memberId + QStringLiteral("/ledger"),
                    {{"type", "payment"}, {"amount", base::jReal(order.creditBalance.toDouble())},
                            {"orderId", base::toStd(order.id)}, {"dateMs", _repo.clock().nowMs()},
                            {"method", "Credit"}, {"note", base::toStd(why)}});
            // Lowers the balance by the same amount as the ledger entry above, so both must stay
            // in one transaction: a credit of 50,000 changes it by -50,000.
            _repo.documents().incField(kMembers, memberId, QStringLiteral("balance"),
                    base::jReal((-order.creditBalance).toDouble()));
        }
    });
    if (outcome != Outcome::Done || !lists)
        return outcome;
    for (core::Order &o : lists->sales) {
        if (o.id == order.id)
            o = o.copyWith({.status = QStringLiteral("voided"), .voidReason = reason});
    }
    if (_mirrors)
        CounterMirrors::saveSales(*_mirrors, lists->sales);
    return outcome;
}

bool OrderCorrections::voidStored(
        const QString &orderId, const QString &reason, const QString &currency)
{
    // Only the id is filled in. reverse replaces this blank order with the stored one, and
    // Copy::Refused stops it when there is none, so the blank is never reversed itself.
    core::Order order;
    order.id = orderId;
    return reverse(order, reason, std::nullopt, Copy::Refused, nullptr, currency) == Outcome::Done;
}

OrderCorrections::Outcome OrderCorrections::cancelAwaiting(
        const QString &orderId, const QString &currency)
{
    core::Order order;
    order.id = orderId;
    // The required status is tested inside the transaction, so a bill that was paid or voided
    // meanwhile comes back as AlreadyHandled with nothing changed.
    return reverse(order, unpaidReason(), kAwaiting, Copy::Refused, nullptr, currency);
}

OrderCorrections::Outcome OrderCorrections::confirmAwaitingPaid(const QString &orderId)
{
    Outcome outcome = Outcome::Done;
    _repo.atomically([&] {
        const std::optional<base::Json> stored = _repo.orders().orderDoc(orderId);
        if (!stored) {
            outcome = Outcome::Missing;
            return;
        }
        // Only a bill still awaiting payment moves to "completed"; a second confirmation or a
        // cancelled bill ends here. Stock and points are not touched by this step.
        if (base::jTextOnly(*stored, "status") != kAwaiting) {
            outcome = Outcome::AlreadyHandled;
            return;
        }
        _repo.orders().updateOrder(orderId, {{"status", "completed"}});
    });
    return outcome;
}

} // namespace data
