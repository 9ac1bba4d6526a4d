#pragma once

// The shop's members in its store: the documents of "members" and each member's debt ledger
// ("members/<id>/ledger"), with the writes of the member and debt screens. Every change that
// depends on what is stored reads it again inside one transaction, so another device's sale
// or game that changed the member meanwhile is kept:
//  - points change by an increment, held so the total never goes below 0;
//  - a payment adds its ledger entry and lowers the balance by an increment together, capped
//    at the stored balance, and only while the member still exists. Two counters that take
//    a payment for one debt before either has the other's (offline, or at the same moment)
//    can together go past it: the payments merge as increments, every one kept in the
//    ledger and its cash in its shift, and the balance goes below 0, which the debt screen
//    shows the owner as overpaid (core::Member::overpaid) to give back or keep as credit;
//  - a member who still owes cannot be deleted.
// Failures are base::Error with a Lao message. Event-loop thread; borrows the repository,
// which must outlive it.

#include "base/json.h"
#include "core/membership/member.h"
#include "core/rewards/reward_game.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace base {
class Clock;
}

namespace data {

class PosRepository;

class MemberBook
{
public:
    // Amounts are read in `currency`, the shop's base currency.
    MemberBook(PosRepository &repo, const base::Clock &clock, QString currency);

    const QString &currency() const { return _currency; }

    static inline const QString kMembers = QStringLiteral("members");
    static QString ledgerOf(const QString &memberId);

    // Members with a name, by name in code-unit order; unreadable documents are skipped.
    std::vector<core::Member> members() const;
    std::optional<core::Member> member(const QString &id) const;
    // The member's ledger, newest first; entries without `dateMs` are left out.
    std::vector<base::Json> ledger(const QString &memberId) const;
    QMetaObject::Connection changes(QObject *context, std::function<void()> fn) const;

    // A new member with no points, spins or history; none (nothing written) when the trimmed
    // name or phone is empty.
    std::optional<QString> add(const QString &name, const QString &phone, bool wholesale);
    // A member added from the payment sheet, its name and phone as given, with no points,
    // spins, balance or history; gives its id.
    QString addAtPayment(const QString &name, const QString &phone);
    void setWholesale(const QString &memberId, bool wholesale);
    // Adds `delta` points (taking away at most what is stored); the stored total after it.
    qint64 adjustPoints(const QString &memberId, qint64 delta);
    // Refused while the stored balance is above 0.
    void remove(const QString &memberId);

    struct Payment
    {
        base::Money amount; // what was taken off the debt
        QString entryId;
    };
    // Records a payment of `amount` (the shop's currency) by "Cash" or "Transfer": none when
    // the amount is 0 or below or nothing is owed. Cash taken while a shift is open is that
    // shift's drawer cash: the entry names the shift and the shift's `debtCash` rises with it.
    std::optional<Payment> collect(
            const QString &memberId, const base::Money &amount, const QString &method);

    // A game's turn, paid from what is stored (not from a copy held by the counter): the wheel
    // takes a free spin first, else 20 points; the slot 50 points. None, nothing written, when
    // the stored member cannot pay. Throws when the member is gone.
    std::optional<core::wheel::Charge> chargeWheel(const QString &memberId);
    bool chargeSlot(const QString &memberId);
    // A prize: its history text added to `rewardHistory`, `points` won and one more free spin
    // when `freeSpin`, in one write.
    void recordPrize(const QString &memberId, const QString &history, qint64 points, bool freeSpin);

    static inline const QString kNotFound = QStringLiteral("ບໍ່ພົບສະມາຊິກ");
    static inline const QString kStillOwes =
            QStringLiteral("ສະມາຊິກນີ້ຍັງຄ້າງໜີ້ — ຮັບຊຳລະກ່ອນຈຶ່ງລົບໄດ້");

private:
    core::Member stored(const QString &memberId) const;

    PosRepository &_repo;
    const base::Clock &_clock;
    QString _currency;
};

} // namespace data
