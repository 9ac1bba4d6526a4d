#include "core/tickets/ticket.h"

namespace core {

QString ticketQr(const QString &shopId, const QString &code)
{
    return QStringLiteral("VXT:") + shopId + u':' + code;
}

QString prettyTicketCode(const QString &code)
{
    if (code.size() != 10)
        return code;
    return code.left(4) + u'-' + code.mid(4, 4) + u'-' + code.mid(8);
}

} // namespace core
