#pragma once

// What the counter hands to the pages it opens from its side menu beyond the user: the
// settings screen's backup, restore, prize management and side menu editor, and the reward
// games' members, prizes and member-changed callback. Each is empty when the opener does not offer it; the
// callbacks start their work and return at once. Value type, event-loop thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/counter/counter_prefs.h"
#include "core/membership/member.h"
#include "core/membership/reward.h"

#include <QList>

#include <functional>

namespace ui {

struct CounterTools
{
    std::function<void()> backupData;
    std::function<void()> restoreData;
    std::function<void()> manageRewards;
    // The side menu's item editor, over the items the signed-in user is offered.
    std::function<void()> editMenu;
    // The prize dialog's new list.
    std::function<void(const QList<core::Reward> &)> saveRewards;
    std::function<QList<core::Member>()> members;
    std::function<QList<core::Reward>()> rewards;
    // A game changed a member (points, spins, prizes won).
    std::function<void(const core::Member &)> memberChanged;
    // The brand catalogue's lists as the counter has them loaded, and its way back: a product
    // tapped there opens for sale at the counter.
    std::function<QList<core::Product>()> products;
    std::function<QList<core::CategoryDef>()> categories;
    std::function<void(const core::Product &)> openProductForSale;
    // The device preferences the counter reads (the settings screen writes them) and the
    // values the counter holds of them.
    base::Prefs *prefs = nullptr;
    std::function<core::CounterPrefs()> counterPrefs;
};

} // namespace ui
