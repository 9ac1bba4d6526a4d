#pragma once

// The hidden set: menu ids a shop has switched off. It is cosmetic and shop-wide (it shortens
// the menu for everyone and deletes nothing) and lives in the shop configuration `config/main`
// as two sorted lists:
//   menuHidden  ids switched off, not counting the default-hidden ones;
//   menuShown   default-hidden ids (tickets, rent) that the shop switched on.
// Storing the default-hidden ids the other way round keeps a shop that never touched the menu
// at "neither key", which reads as {tickets, rent}.
// Invariants:
//   1. An always-shown id is never hidden, whatever the stored lists say.
//   2. menuHiddenOf(menuConfigOf(h)) == h minus the always-shown ids.

#include "base/json.h"

#include <QSet>
#include <QString>

namespace core {

using MenuIdSet = QSet<QString>;

// {pos, shift, settings, manual, admin}
const MenuIdSet &alwaysShownMenuIds();
// {tickets, rent}
const MenuIdSet &defaultHiddenMenuIds();

// The effective hidden set of a shop configuration map. Never throws: a missing key, a value
// that is not a list and elements that are not text are ignored. Unknown ids stay in the set.
MenuIdSet menuHiddenOf(const base::Json &config);

// {"menuHidden": [...], "menuShown": [...]}, both sorted, to merge into the configuration.
base::Json menuConfigOf(const MenuIdSet &hidden);

// Whether an offered item with `id` is left out of the menu.
bool isMenuIdHidden(const QString &id, const MenuIdSet &hidden);

} // namespace core
