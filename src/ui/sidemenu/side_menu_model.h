#pragma once

// What the counter's side menu offers: which items the person at the till is given and the
// page each item opens, both read from the entries' one declaration (VEXLO_MENU_ENTRIES in
// core/menu/menu_entry.h), and the small rules around the menu (the customer QR menu link, a
// member changed by a game, the prizes kept on the device). The grouping, ordering by the
// entry table and hiding are core::groupMenu's. Permissions are
// read from the till's core::Perms at each call, so they follow a cashier switched in by PIN.
// Stateless.
//
// Invariants:
//  1. "pinSwitch" and "audit" need the management block as well as their own condition.
//  2. Items are listed whatever the shop hid; hiding is applied when the menu is drawn.

#include "core/membership/member.h"
#include "core/membership/reward.h"
#include "ui/kit/pages/page_registry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace base {
class Prefs;
}

namespace core {
class Perms;
}

namespace ui {

struct SideMenuState
{
    bool useHoldBills = false;
    bool agriMode = false; // crop buying, from the shop configuration
    bool carWashMode = false;
    bool pinSwitchOn = false;
    bool vendor = false; // the signed-in account administers every shop
};

// The ids of the items offered, in the entry table's order.
QStringList sideMenuIds(const SideMenuState &state, const core::Perms &perms);
// Whether the role may do one of the seven management rights.
bool hasManagementBlock(const core::Perms &perms);
// The edit row is for those who may change the shop's settings.
bool showsMenuEditRow(const core::Perms &perms);

// The page an item opens (pages not registered yet open the placeholder page titled with the
// item's label); none for an item that opens no page.
std::optional<PageId<ShopArgs>> sideMenuPage(const QString &itemId);

// "ເປີດກະຢູ່" or "ປິດກະຢູ່".
QString shiftStateText(bool open);

// The online menu base address + "/?q=" + URL-safe Base64, with padding, of "<shop id>|".
QString customerMenuLink(const QString &menuBaseUrl, const QString &shopId);

// Replaces the member with `changed`'s id; false, and nothing changed, when none has it.
bool replaceMember(QList<core::Member> &members, const core::Member &changed);

// The prizes kept in the device preference "rewards"; elements that cannot be read are
// skipped, and anything but a list gives none.
QList<core::Reward> rewardsFromPrefs(const base::Prefs &prefs);

} // namespace ui
