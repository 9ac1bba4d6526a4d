#pragma once

// The held bills list as the staff work it: the tab and search, the cards of the tab, the
// detail of one ticket read afresh from the store, and the writes (job step, cancellation) and
// the pick for payment. Follows every change of "holds" in the store, made here or synced from
// another device, and says so through changed(). The screen draws what this gives and holds
// no rules. Owned by HoldListScreen; event-loop thread.

#include "core/holds/hold_list.h"
#include "core/holds/hold_ticket.h"
#include "ui/holds/hold_list_context.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace ui {

// A line of the detail's item list: "2 × ເຝີ" and "24,000".
struct HoldItemRow
{
    QString left;
    QString amount;
};

// A line of the detail's sums.
struct HoldSumRow
{
    enum class Look { Bold, Deposit, Due, Refund };
    QString label;
    QString amount;
    Look look = Look::Bold;
};

// How a card shows the pick-up date.
enum class HoldDueLook { None, Late, Upcoming };

class HoldListModel : public QObject
{
    Q_OBJECT
public:
    explicit HoldListModel(HoldListContext context, QObject *parent = nullptr);

    const HoldListContext &context() const { return _ctx; }

    // --- The list ----------------------------------------------------------------------------
    const QString &tab() const { return _tab; }
    void setTab(const QString &status);
    void setSearch(const QString &text);
    // Reads every ticket again.
    void reload();
    const core::HoldCounts &counts() const { return _counts; }
    // "ຄ້າງຢູ່ (3)" for "open", and the other two tabs.
    QString tabLabel(const QString &status) const;
    const QList<core::HoldTicket> &visible() const { return _visible; }
    // The text shown when the tab has no card; two lines in the open tab.
    QString emptyText() const;

    // --- What a card or the detail shows ---------------------------------------------------
    // The name, else the phone.
    static QString cardTitle(const core::HoldTicket &ticket);
    // "ນັດ dd/MM/yy": late (red) only while open and past its time.
    HoldDueLook dueLook(const core::HoldTicket &ticket) const;
    static QString cardDueText(const core::HoldTicket &ticket);
    // "ມັດຈຳ … · ເຫຼືອ …"; empty without a deposit.
    static QString cardDepositLine(const core::HoldTicket &ticket);
    // "24,000 ກີບ": the amount with its currency's word.
    static QString money(const base::Money &amount);
    // The total less the deposit, not below 0.
    static base::Money stillDue(const core::HoldTicket &ticket);

    // The link the phone opens: "tel:" with the phone's digits and a leading "+" only, so
    // typed text can never make it open something else; an empty URL when no digit is left.
    static QUrl telUrl(const QString &phone);
    static QString receivedLine(const core::HoldTicket &ticket);
    static QString pickUpLine(const core::HoldTicket &ticket); // empty without a pick-up time
    // The lines are read in the currency of the ticket's amounts.
    static QList<HoldItemRow> itemRows(const core::HoldTicket &ticket);
    static QList<HoldSumRow> sumRows(const core::HoldTicket &ticket);
    // Newest first: "dd/MM/yy HH:mm · <label> · <by>".
    static QStringList historyLines(const core::HoldTicket &ticket);
    static QString payLabel(const core::HoldTicket &ticket);
    static QString cancelTitle(const core::HoldTicket &ticket);
    static QString refundTitle(const core::HoldTicket &ticket);
    static QString refundSubtitle(const core::HoldTicket &ticket);

    // The ticket as stored now; `fallback` when its document is gone.
    core::HoldTicket current(const core::HoldTicket &fallback) const;
    // The stored ticket of `id`; none for a missing document.
    std::optional<core::HoldTicket> find(const QString &id) const;

    // --- Writes ------------------------------------------------------------------------------
    // Both throw core::HoldRefusal (a cash refund without a shift, a ticket closed meanwhile).
    void setJob(const QString &ticketId, const QString &jobId);
    void cancel(const QString &ticketId, const QString &reason, bool refund);

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    HoldListContext _ctx;
    QString _tab = core::HoldTicket::open;
    QString _search;
    QList<core::HoldTicket> _all;
    core::HoldCounts _counts;
    QList<core::HoldTicket> _visible;
};

} // namespace ui
