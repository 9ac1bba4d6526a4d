/*
 * Turns a cart and the typed customer details into a held bill. The constructor fills the editable
 * fields from the ticket being updated, the text methods render them, and check() comes before a
 * save. After it newTicket() builds a whole ticket, while updateFields() builds only the JSON to
 * merge into a stored one. Both take their lines from holdItemsFromCart() and the amount from
 * deposit(), so the switch and the typed text are read in one place.
 */
#include "core/holds/hold_form.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/holds/hold_items.h"
#include "core/money/shop_currency.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace core {

namespace {

QString money(const base::Money &amount)
{
    return amount.format() + u' ' + ccyWord(amount.currency());
}

} // namespace

HoldForm::HoldForm(Inputs inputs)
    : _in(std::move(inputs))
{
    // The stored deposit is not copied into the form: depositOn stays false, so an update takes no
    // money unless the switch is turned on.
    if (_in.existing) {
        name = _in.existing->customerName;
        phone = _in.existing->phone;
        note = _in.existing->note;
        dueMs = _in.existing->dueMs;
    }
}

const HoldKind &HoldForm::kindInfo() const
{
    // An update ignores the shop's kind, so a ticket keeps its own wording after the shop picks
    // another one.
    return holdKindOf(_in.existing ? _in.existing->kind : _in.kind);
}

QString HoldForm::title() const
{
    if (_in.existing)
        return QStringLiteral("ອັບເດດ ") + _in.existing->label();
    return QStringLiteral("ພັກບິນ / ອອກ") + kindInfo().title;
}

QString HoldForm::saveLabel() const
{
    return _in.existing ? QStringLiteral("ບັນທຶກ") : QStringLiteral("ບັນທຶກ + ພິມໃບ");
}

QString HoldForm::noteLabel() const
{
    return QStringLiteral("ລາຍລະອຽດ (") + kindInfo().hint + u')';
}

bool HoldForm::showsStoredDeposit() const
{
    return _in.existing && _in.existing->deposit.isPositive();
}

QString HoldForm::storedDepositLine() const
{
    if (!showsStoredDeposit())
        return {};
    // Any stored method other than "Cash" is shown as a transfer.
    const bool cash = _in.existing->depositMethod == QStringLiteral("Cash");
    return QStringLiteral("💰 ມັດຈຳແລ້ວ ") + money(_in.existing->deposit) + QStringLiteral(" (")
            + (cash ? QStringLiteral("ເງິນສົດ") : QStringLiteral("ໂອນ")) + u')';
}

QString HoldForm::dueLine() const
{
    if (dueMs <= 0)
        return QStringLiteral("ວັນນັດຮັບ (ບໍ່ໃສ່ກໍໄດ້)");
    return QStringLiteral("ນັດຮັບ: ")
            + QDateTime::fromMSecsSinceEpoch(dueMs).toString(QStringLiteral("dd/MM/yy"));
}

HoldForm::DueRange HoldForm::dueRange(const QDateTime &now) const
{
    const QDateTime local = now.toLocalTime();
    QDateTime initial = dueMs > 0 ? QDateTime::fromMSecsSinceEpoch(dueMs) : local.addDays(1);
    // An overdue ticket would start the picker before its first day; a due day of yesterday
    // becomes today.
    if (initial < local)
        initial = local;
    return {local.date(), local.addDays(365).date(), initial.date()};
}

qint64 HoldForm::dueMsOn(const QDate &day)
{
    return QDateTime(day, QTime(17, 0)).toMSecsSinceEpoch();
}

base::Money HoldForm::deposit() const
{
    if (!depositOn)
        return shopMoney(0, inputs().total.currency());
    // Not a number and the infinities give zero.
    return shopMoney(tryParseDouble(depositText).value_or(0.0), inputs().total.currency());
}

std::optional<QString> HoldForm::check() const
{
    if (name.trimmed().isEmpty() && phone.trimmed().isEmpty())
        return QStringLiteral("ໃສ່ຊື່ ຫຼື ເບີໂທລູກຄ້າ");
    const base::Money d = deposit();
    if (depositOn && !d.isPositive())
        return QStringLiteral("ໃສ່ຈຳນວນມັດຈຳ");
    // A deposit equal to the total passes: with a total of 50, 50 is accepted and 51 refused.
    if (d > _in.total)
        return QStringLiteral("ມັດຈຳເກີນຍອດບິນ");
    // Only cash goes into a shift's drawer, so a transfer deposit passes without an open shift.
    if (d.isPositive() && depositMethod == QStringLiteral("Cash") && !hasShift())
        return QStringLiteral("ເປີດກະກ່ອນ ຈຶ່ງຮັບມັດຈຳເງິນສົດໄດ້");
    return std::nullopt;
}

HoldTicket HoldForm::newTicket(const QString &id, qint64 no, qint64 nowMs) const
{
    HoldTicket t;
    t.id = id;
    t.no = no;
    t.createdMs = nowMs;
    t.createdBy = _in.staffName;
    t.branchId = _in.branchId;
    t.customerName = name.trimmed();
    t.phone = phone.trimmed();
    t.note = note.trimmed();
    t.dueMs = dueMs;
    t.items = holdItemsFromCart(_in.cart);
    t.total = _in.total;
    const base::Money d = deposit();
    t.deposit = d;
    t.depositMethod = depositMethod;
    // Time and shift are set only when money was taken; depositMethod above is stored either way.
    t.depositMs = d.isPositive() ? nowMs : 0;
    t.depositShiftId = d.isPositive() ? _in.shiftId.value_or(QString()) : QString();
    t.status = HoldTicket::open;
    t.job = QStringLiteral("received");
    t.history = {HoldTicket::historyEntry(t.job, nowMs, _in.staffName)};
    // The id is stored as given, even one that holdKindOf() would show as "repair".
    t.kind = _in.kind;
    return t;
}

base::Json HoldForm::updateFields(const HoldTicket &stored, qint64 nowMs) const
{
    base::Json items = base::Json::array();
    // The temporary list lives until the loop ends, so its maps can be moved out instead of
    // copied.
    for (base::Json &m : holdItemsFromCart(_in.cart))
        items.push_back(std::move(m));
    base::Json f = base::Json::object();
    f["customerName"] = base::toStd(name.trimmed());
    f["phone"] = base::toStd(phone.trimmed());
    f["note"] = base::toStd(note.trimmed());
    f["dueMs"] = dueMs;
    f["items"] = std::move(items);
    f["total"] = base::jReal(_in.total.toDouble());
    const base::Money d = deposit();
    // Tests `stored`, not the form's own copy, which may be older: if a deposit was stored
    // meanwhile, these four fields stay out of the merge.
    if (!stored.deposit.isPositive() && d.isPositive()) { // a deposit is added once
        f["deposit"] = base::jReal(d.toDouble());
        f["depositMethod"] = base::toStd(depositMethod);
        f["depositMs"] = nowMs;
        f["depositShiftId"] = base::toStd(_in.shiftId.value_or(QString()));
    }
    return f;
}

} // namespace core
