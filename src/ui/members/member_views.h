#pragma once

// What the member and debt screens show of the shop's members, made from the stored members
// on every change: the member list with its two cards and search, the debtors with their total
// and search, the baht hint beside kip amounts, and the figures of a payment being taken.
// Pure but for the helpers that make their widgets; value types.

#include "core/membership/member.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace ui {

namespace kit {
class LaoLabel;
enum class Tone;
} // namespace kit

// A label of the member screens, named `key` when one is given.
kit::LaoLabel *memberText(const QString &text, kit::Tone tone, const QString &key, QWidget *parent);
// The scrolling list under a screen's header, added to `outer` with all the height left; gives
// its layout and sets `box` to the widget that holds it.
QVBoxLayout *addMemberList(QVBoxLayout *outer, QWidget *parent, QWidget *&box);
// Empties `list` and fills it with one card per member, or the centred grey `emptyText`.
void fillMemberCards(QVBoxLayout *list, QWidget *box, const std::vector<core::Member> &members,
        const QString &emptyText, const QString &emptyKey,
        const std::function<QWidget *(const core::Member &)> &card);

// "ບັນທຶກບໍ່ໄດ້" with the reason: a refusal of the member book (base::Error) says why in Lao.
void showSaveFailed(QWidget *context, const std::exception &error);

struct MemberListView
{
    int count = 0;
    QString totalPoints; // "#,###" over all members
    std::vector<core::Member> shown;

    // `search` as typed: trimmed and lower-cased, matched in the lower-cased name or the phone.
    static MemberListView build(const std::vector<core::Member> &members, const QString &search);
};

// The avatar letter: the trimmed name's first character in capitals, "?" without one.
QString memberInitial(const QString &name);

struct DebtListView
{
    base::Money total;
    int count = 0;
    std::vector<core::Member> shown; // largest balance first
    // Members whose balance went below 0 (payments for one debt taken on two counters at
    // once), largest overpayment first, matched by the same search.
    std::vector<core::Member> overpaid;

    // `search` as typed (not trimmed), lower-cased for the name, as is for the phone.
    static DebtListView build(const std::vector<core::Member> &members, const QString &search);
};

// Baht alongside kip: offered when the shop counts in kip (`currency`, its base currency) and
// the rate is above 0.
bool debtHasThb(const QString &currency, double rate);
// " ≈ 100 ບາດ" for a kip amount above 0 while baht is offered, else "".
QString debtThbHint(const base::Money &amount, double rate);
// "#,###" and the currency sign.
QString debtMoney(const base::Money &amount);

// A payment as the collection dialog reads it, in `currency`: the typed text without
// separators (0 when unreadable), times the rate when typed in baht in a kip shop, rounded
// once to the unit; then capped at the balance shown.
base::Money debtTypedAmount(const QString &text, bool inBaht, double rate, const QString &currency);

} // namespace ui
