#pragma once

// Finding a member at checkout by part of the name (any case) or of the phone number.
// Stateless; any thread.

#include "core/membership/member.h"

#include <QList>
#include <QString>

namespace core {

// The members, in their order, whose lower-cased name contains the trimmed, lower-cased query
// or whose phone contains it; none for a blank query.
QList<Member> searchMembers(const QList<Member> &members, const QString &query);

} // namespace core
