/*
 * Holds what the member and debt screens share: list widgets, the error dialog for failed saves,
 * and the calculations behind both lists. The two build() functions turn the members and a search
 * text into a ready view without touching widgets; a screen then passes the view's rows to
 * fillMemberCards(), which works on the layout and box made by addMemberList(). The baht functions
 * all rest on debtHasThb(), with the rate read as kip for one baht.
 */
#include "ui/members/member_views.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "base/error.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

// An empty key leaves the object name unset, for captions nobody needs to find.
kit::LaoLabel *memberText(const QString &text, kit::Tone tone, const QString &key, QWidget *parent)
{
    auto *l = new kit::LaoLabel(text, tone, parent);
    if (!key.isEmpty())
        l->setObjectName(key);
    return l;
}

// Returns the layout for the cards and hands out its widget through `box`, which serves as parent
// for them. The scroll area takes ownership of the box in setWidget(), and its stretch of 1 gives
// it the spare height.
QVBoxLayout *addMemberList(QVBoxLayout *outer, QWidget *parent, QWidget *&box)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    box = new QWidget;
    auto *list = new QVBoxLayout(box);
    list->setContentsMargins(12, 4, 12, 12);
    scroll->setWidget(box);
    outer->addWidget(scroll, 1);
    return list;
}

// Replaces the whole content of the list. The stretch at the end takes the spare height, so a few
// cards stay at the top.
void fillMemberCards(QVBoxLayout *list, QWidget *box, const std::vector<core::Member> &members,
        const QString &emptyText, const QString &emptyKey,
        const std::function<QWidget *(const core::Member &)> &card)
{
    kit::clearLayout(list);
    if (members.empty()) {
        auto *empty = memberText(emptyText, kit::Tone::Muted, emptyKey, box);
        empty->setAlignment(Qt::AlignCenter);
        list->addWidget(empty);
    }
    for (const core::Member &m : members)
        list->addWidget(card(m));
    list->addStretch(1);
}

// Only the program's own errors carry a message passed on as the reason; for other exceptions the
// reason stays unset.
void showSaveFailed(QWidget *context, const std::exception &error)
{
    std::optional<QString> reason;
    if (const auto *own = dynamic_cast<const base::Error *>(&error))
        reason = own->message();
    showErrorDialog(context, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), error, reason);
}

// Count and points cover all members; the search narrows only `shown`. With members of 10, 20 and
// 30 points and a search that fits one, the view has count 3, total 60 and one row.
MemberListView MemberListView::build(const std::vector<core::Member> &members, const QString &search)
{
    MemberListView view;
    view.count = int(members.size());
    qint64 points = 0;
    for (const core::Member &m : members)
        points += m.points;
    view.totalPoints = base::formatInteger(points);
    const QString needle = search.trimmed().toLower();
    for (const core::Member &m : members) {
        if (needle.isEmpty() || m.name.toLower().contains(needle) || m.phone.contains(needle))
            view.shown.push_back(m);
    }
    return view;
}

QString memberInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

// Total and count are taken before the search is applied, so typing does not change them. Overpaid
// members are picked from the full list and enter neither figure.
DebtListView DebtListView::build(const std::vector<core::Member> &members, const QString &search)
{
    DebtListView view;
    std::vector<core::Member> debtors;
    for (const core::Member &m : members)
        if (m.balance.isPositive())
            debtors.push_back(m);
    // A stable sort keeps members with equal debts in the order they came in, so rows do not swap
    // places between builds.
    std::stable_sort(debtors.begin(), debtors.end(),
            [](const core::Member &a, const core::Member &b) { return a.balance > b.balance; });
    for (const core::Member &m : debtors)
        view.total += m.balance;
    view.count = int(debtors.size());
    const QString needle = search.toLower();
    const auto matches = [&](const core::Member &m) {
        return needle.isEmpty() || m.name.toLower().contains(needle) || m.phone.contains(search);
    };
    for (const core::Member &m : debtors)
        if (matches(m))
            view.shown.push_back(m);
    for (const core::Member &m : members)
        if (m.overpaid().isPositive() && matches(m))
            view.overpaid.push_back(m);
    std::stable_sort(view.overpaid.begin(), view.overpaid.end(),
            [](const core::Member &a, const core::Member &b) { return a.overpaid() > b.overpaid(); });
    return view;
}

// Also guards the division in debtThbHint(): a rate that is zero, negative, infinite or not a
// number means no baht.
bool debtHasThb(const QString &currency, double rate)
{
    return currency == core::ShopCurrency::kip && std::isfinite(rate) && rate > 0;
}

// Gives an empty string when there is nothing to convert, so the caller can append it as it is.
// 70000 kip at a rate of 700 gives about 100 baht.
QString debtThbHint(const base::Money &amount, double rate)
{
    if (!debtHasThb(amount.currency(), rate) || !amount.isPositive())
        return {};
    return QStringLiteral(" ≈ ") + base::formatNumber(amount.toDouble() / rate, u"#,##0.##")
            + QStringLiteral(" ບາດ");
}

QString debtMoney(const base::Money &amount)
{
    return amount.format() + QLatin1Char(' ') + core::ccySign(amount.currency());
}

// Unreadable text counts as 0. 100 typed as baht at a rate of 700 becomes 70000 kip; where baht is
// not available, `inBaht` is ignored and the number counts in the shop's currency.
base::Money debtTypedAmount(const QString &text, bool inBaht, double rate, const QString &currency)
{
    const double typed = core::tryParseDouble(core::stripThousands(text)).value_or(0);
    return core::shopMoney(inBaht && debtHasThb(currency, rate) ? typed * rate : typed, currency);
}

} // namespace ui
