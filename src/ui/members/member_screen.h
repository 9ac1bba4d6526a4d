#pragma once

// The shop's members: two cards (members, total points) over all members, a search by name or
// phone, one card per member (initial, name, phone, free-spin and wholesale badges, points
// box, menu) and the add sheet. Points, the wholesale mark and deleting need the right
// "member.manage"; listing and adding stay open to everyone, as at the checkout. The list
// follows every change of the shop's members. Keys: "memberSearch", "memberCount",
// "memberPointsTotal", "memberEmpty", "memberAdd", cards "memberCard-" + id with
// "memberInitial", "memberName", "memberPhone", "memberSpins", "memberWholesale",
// "memberPoints", "memberMenu" (actions "memberAdjust", "memberWholesaleToggle",
// "memberDelete"); the sheet "memberAddSheet" with "memberAddName", "memberAddPhone",
// "memberAddWholesale", "memberAddSave"; the points dialog "pointsDialog" with
// "pointsCurrent", "pointsAmount", "pointsChip10".."pointsChip200", "pointsRemove",
// "pointsAdd", "pointsCancel". Event-loop thread.

#include "data/membership/member_book.h"

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace core {
class Perms;
}

namespace ui {

namespace kit {
class LaoLabel;
}

class MemberScreen : public QWidget
{
public:
    // "member.manage" is asked of `perms` at each guarded action; balances are read in
    // `currency`, the shop's base currency.
    MemberScreen(data::PosRepository &repo, const base::Clock &clock, const core::Perms &perms,
            QString currency, QWidget *parent = nullptr);

    data::MemberBook &book() { return _book; }
    // Reads the members again and shows them; a search keystroke only filters what was read.
    void rebuild();
    void openAddSheet();
    void openPoints(const core::Member &member);

private:
    QWidget *makeCard(const core::Member &member, QWidget *parent);
    void toggleWholesale(const core::Member &member);
    void askDelete(const core::Member &member);
    bool allowed(const QString &what);
    void render();

    data::MemberBook _book;
    const core::Perms &_perms;
    std::vector<core::Member> _members;
    QLineEdit *_search;
    kit::LaoLabel *_count;
    kit::LaoLabel *_points;
    QWidget *_listBox;
    QVBoxLayout *_list;
};

} // namespace ui
