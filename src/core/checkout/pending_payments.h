#pragma once

// The list of QR sales saved before their money was seen (status "awaiting"): each order
// document as the list shows it, their order (newest first, undated last), the summary over
// them and the texts of a card and of the cancel question. The live query reads at most
// `pendingListCap` of them; reaching the cap means older ones may be missing from the sum.
// Value types; any thread.

#include "base/json.h"
#include "base/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {

inline constexpr int pendingListCap = 200;

struct PendingOrder
{
    QString id;
    std::optional<qint64> queueNumber;
    QString orderType; // empty when absent
    std::optional<qint64> dateMs; // none when absent or not a number
    base::Money finalAmount; // the stored number rounded once; 0 when absent or past money's range
    QString linesText; // "Coffee x2, Cake x1"

    // A stored order document; its id is the last segment of its path. Its amount is read in
    // `currency`, the shop's base currency.
    static PendingOrder fromDoc(const QString &id, const base::Json &doc, const QString &currency);

    // "Q12" when there is a queue number.
    QString badge() const;
    // The grey line: the order type, then "  ·  " and "dd/MM HH:mm" (local) when dated.
    QString metaLine() const;
    // "Q12 · 42,000 ກີບ", or only the amount without a queue number.
    QString shortText(const QString &currency) const;
    // The cancel question's text: shortText() and what cancelling does.
    QString cancelText(const QString &currency) const;
};

// Newest first by `dateMs`; an order without one counts as 0 and goes last. Stable.
QList<PendingOrder> sortPending(QList<PendingOrder> orders);

struct PendingSummary
{
    int count = 0;
    base::Money total; // the sum of the amounts as they show
    bool capped = false; // the query came back full: older orders may be left out

    QString countText() const; // "ລໍຖ້າຊຳລະ 3 ບິນ"
    QString totalText(const QString &currency) const; // "126,000 ກີບ"
};

PendingSummary summarisePending(const QList<PendingOrder> &orders);

// The warning over a full list.
QString pendingCapWarning();

} // namespace core
