#pragma once

// The statuses of a storefront order: the label screens show, the status colour, the tab of
// the online orders screen that lists it, and the actions the application offers in it.

#include "base/json.h"

#include <QString>
#include <QStringList>

namespace core {

enum class OnlineTab { None, New, Suspect, Preparing, Shipped, Closed };

// The Lao label; an unknown status shows as its raw text.
QString onlineStatusLabel(const QString &status);
// "#RRGGBB"; an unknown status is red.
QString onlineStatusColor(const QString &status);
// The tab listing the order: a new order with a suspicion reason is under Suspect; an unknown
// status belongs to no tab.
OnlineTab onlineTabOf(const base::Json &order);
// The single-order actions offered in the order's status, in the action bar's order ("trust"
// only for a suspect new order); none for a final or unknown status.
QStringList onlineActionsOf(const base::Json &order);

} // namespace core
