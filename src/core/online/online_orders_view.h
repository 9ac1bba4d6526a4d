#pragma once

// What the online orders desk shows of the shop's storefront orders: the five tabs and their
// counts, the short order number, the items line, the chips of a card with the buyer's record
// taken from one index of the loaded orders, the stock a confirmation would take below zero,
// and the texts of the status and bulk actions. Pure functions over the order maps.

#include "base/json.h"
#include "base/money.h"
#include "core/sale/cart_item.h"
#include "core/storefront/cod_guard.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace core {

inline constexpr int kOnlineTabCount = 5;
inline constexpr int kOnlineBulkRun = 500;

// "ໃໝ່", "ສົງໄສ", "ກຳລັງກຽມ", "ສົ່ງແລ້ວ", "ປິດແລ້ວ".
QString onlineTabLabel(int tab);
// The tab (0 to 4) listing the order; -1 for an unknown status.
int onlineTabIndexOf(const base::Json &order);
// How many of `orders` each tab lists.
std::array<int, kOnlineTabCount> onlineTabCounts(const std::vector<base::Json> &orders);
// The chip of a tab: its label and " (n)", tab 4 without a count.
QString onlineTabChipText(int tab, int count);
// "ຍັງບໍ່ມີອໍເດີໃໝ່" on tab 0, else "ບໍ່ມີອໍເດີ".
QString onlineEmptyText(int tab);

// "#" + the id's part after its last "-" (the whole id without one), upper-cased, its last
// 6 characters: "ab-x9y8z7w6" -> "#Y8Z7W6".
QString shortOrderId(const QString &id);
// A stored amount as the money it shows (rounded once), formatted, and the shop's currency
// word.
QString onlineMoney(double value, const QString &currency);
QString onlineMoney(const base::Money &value);
// "name (variant) ×qty" of each line, joined by " · ".
QString onlineItemsLine(const base::Json &order);

// The buyers' records over a list of orders by normalised phone, built in one pass, so each
// card reads its buyer's record without going over every order again. A card's own order is
// taken out of its count.
class BuyerIndex
{
public:
    BuyerIndex() = default;
    BuyerIndex(const std::vector<base::Json> &orders, const QSet<QString> &blockedPhones);
    // As phoneHistoryOf(orders, phone of `order`, id of `order`, blocked). An order of the
    // list is answered from what the build worked out; another is worked out now.
    PhoneHistory historyOf(const base::Json &order) const;

private:
    PhoneHistory compute(const base::Json &order) const;

    QHash<QString, PhoneHistory> _byPhone;
    QHash<QString, PhoneHistory> _byOrderId;
    QSet<QString> _blocked;
};

// A chip of an order card: its text and its data colour ("#RRGGBB"; `darkColor` for the dark
// theme where it differs).
struct OnlineChip
{
    QString text;
    QString color;
    QString darkColor;
};
// The chips of a card in their order: payment, buyer, duplicated slip, customer edit, made by
// the shop, transfer awaited, suspicion, delivery time, sale record.
QList<OnlineChip> onlineCardChips(const base::Json &order, const PhoneHistory &buyer, qint64 nowMs);

// The lines a confirmation would take below zero, in item order: "name (label) ເຫຼືອ n" for a
// variant, "name ເຫຼືອ n" for a tracked product; recipe lines and unknown variants give none.
QStringList onlineShortages(const QList<CartItem> &lines);

// The ids in runs of at most `size`, in order.
QList<QStringList> onlineBulkRuns(const QStringList &ids, int size = kOnlineBulkRun);

// The reason or tracking prompt of a status action; none for the actions that ask nothing.
struct OnlinePrompt
{
    QString title;
    QString label;
    QString hint;
    int maxLength = 200;
};
std::optional<OnlinePrompt> onlinePromptOf(const QString &action);

// The bulk bar's actions "reject", "delete" and "trust".
struct OnlineBulkAction
{
    QString label;
    QString confirmText;
    QString reason; // sent only when not empty
};
OnlineBulkAction onlineBulkActionOf(const QString &action);
// "label n ອໍເດີແລ້ວ" (+ " · ບໍ່ສຳເລັດ f"); empty when nothing was done.
QString onlineBulkDoneText(const QString &action, qint64 done, qint64 failed);

} // namespace core
