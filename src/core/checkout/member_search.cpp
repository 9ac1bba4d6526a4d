/*
 * Lists the members matching a checkout query; a blank query returns early, because every text
 * contains the empty string.
 */
#include "core/checkout/member_search.h"

namespace core {

QList<Member> searchMembers(const QList<Member> &members, const QString &query)
{
    const QString q = query.trimmed().toLower();
    QList<Member> found;
    if (q.isEmpty())
        return found;
    for (const Member &m : members)
        if (m.name.toLower().contains(q) || m.phone.contains(q))
            found << m;
    return found;
}

} // namespace core
