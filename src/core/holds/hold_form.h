#pragma once

// The rules of the held-bill form: what it shows, the checks of a save in order, the new
// ticket it makes and the fields an update changes. The data side (data/orders/hold_book.h)
// consumes a ticket number only after check() passed. Value type; event-loop thread (money
// is in the currency of the inputs' total).

#include "base/json.h"
#include "core/holds/hold_ticket.h"
#include "core/sale/cart_item.h"
#include "core/sale/table_pull_mark.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace core {

class HoldForm
{
public:
    struct Inputs
    {
        QList<CartItem> cart;
        base::Money total;
        QString staffName;
        QString branchId; // of the open shift; empty when none
        std::optional<QString> shiftId; // the open shift
        std::optional<HoldTicket> existing; // the ticket being updated
        QString kind; // the shop's kind, for a new ticket
        TablePullMarks pulls; // tables' bills pulled into the cart, which the ticket takes over
    };

    explicit HoldForm(Inputs inputs);

    const Inputs &inputs() const { return _in; }
    bool isUpdate() const { return _in.existing.has_value(); }
    // The existing ticket's kind when updating, else the shop's.
    const HoldKind &kindInfo() const;

    QString name;
    QString phone;
    QString note;
    qint64 dueMs = 0; // 0 or less: none
    bool depositOn = false;
    QString depositMethod = QStringLiteral("Cash");
    QString depositText;

    QString title() const; // "ພັກບິນ / ອອກໃບຮັບເຄື່ອງ" or "ອັບເດດ R-0007"
    QString saveLabel() const;
    QString noteLabel() const; // "ລາຍລະອຽດ (" + the kind's hint + ")"
    // An update of a ticket with a deposit shows it instead of the deposit switch.
    bool showsStoredDeposit() const;
    QString storedDepositLine() const;
    QString dueLine() const; // "ນັດຮັບ: dd/MM/yy", or the title of the empty row

    // The due date picker: today to now + 365 days, starting at the set day, else tomorrow.
    struct DueRange
    {
        QDate first;
        QDate last;
        QDate initial;
    };
    DueRange dueRange(const QDateTime &now) const;
    // A picked day: 17:00 local time of it.
    static qint64 dueMsOn(const QDate &day);

    // The deposit being taken now, rounded once to the shop currency's unit: 0 unless the
    // switch is on.
    base::Money deposit() const;
    // The message of the first check that fails, in order: customer, amount, total, shift.
    std::optional<QString> check() const;

    // The new ticket, once check() passed.
    HoldTicket newTicket(const QString &id, qint64 no, qint64 nowMs) const;
    // The fields an update merges into `stored` (the ticket as stored now): customer,
    // details, due time, lines and total, and the deposit only when `stored` has none.
    base::Json updateFields(const HoldTicket &stored, qint64 nowMs) const;

private:
    bool hasShift() const { return _in.shiftId && !_in.shiftId->isEmpty(); }

    Inputs _in;
};

} // namespace core
