/*
 * Answers what a storefront order's status means on screen: label, colour, tab and the actions on
 * offer. The first three come from one table searched by onlineStatusRow, while the actions follow
 * their own chain of tests, so a new status needs both a row and a branch. Suspicion is not a
 * status: it is worked out from the order and changes the tab and actions of new orders only.
 */
#include "core/online/order_status.h"

#include "base/json_reader.h"
#include "core/storefront/cod_guard.h"

#include <array>

namespace core {

namespace {

// Plain character pointers to literals let the table be built at compile time. The label is UTF-8
// and must be decoded as such; status and colour are plain ASCII.
struct OnlineStatusRow
{
    const char *status;
    const char *label;
    const char *color;
    OnlineTab tab;
};

constexpr std::array<OnlineStatusRow, 8> kOnlineStatuses{{
    {"new", "ລໍຖ້າຢືນຢັນ", "#F57C00", OnlineTab::New},
    {"confirmed", "ຢືນຢັນແລ້ວ", "#1565C0", OnlineTab::Preparing},
    {"packed", "ແພັກແລ້ວ", "#1565C0", OnlineTab::Preparing},
    {"shipped", "ສົ່ງແລ້ວ", "#00897B", OnlineTab::Shipped},
    {"completed", "ສຳເລັດ", "#2E7D32", OnlineTab::Closed},
    {"rejected", "ປະຕິເສດ", "#C62828", OnlineTab::Closed},
    {"cancelled", "ຍົກເລີກ", "#C62828", OnlineTab::Closed},
    {"returned", "ຕີກັບ", "#C62828", OnlineTab::Closed},
}};

// An exact, case-sensitive match; an empty or unknown status gives null, which each caller has to
// handle. The row lives as long as the program, so the pointer may be kept.
const OnlineStatusRow *onlineStatusRow(const QString &status)
{
    for (const OnlineStatusRow &r : kOnlineStatuses)
        if (status == QLatin1String(r.status))
            return &r;
    return nullptr;
}

} // namespace

QString onlineStatusLabel(const QString &status)
{
    const OnlineStatusRow *r = onlineStatusRow(status);
    return r ? QString::fromUtf8(r->label) : status;
}

QString onlineStatusColor(const QString &status)
{
    const OnlineStatusRow *r = onlineStatusRow(status);
    return QString::fromLatin1(r ? r->color : "#C62828");
}

OnlineTab onlineTabOf(const base::Json &order)
{
    const OnlineStatusRow *r = onlineStatusRow(base::jAnyText(order, "status"));
    if (!r)
        return OnlineTab::None;
    // No row names Suspect, so it is decided here. Once confirmed, an order is listed under
    // Preparing even if it still has suspicion reasons.
    if (r->tab == OnlineTab::New && isSuspectOrder(order))
        return OnlineTab::Suspect;
    return r->tab;
}

QStringList onlineActionsOf(const base::Json &order)
{
    const QString status = base::jAnyText(order, "status");
    if (status == QLatin1String("new")) {
        // Built step by step because "trust" belongs between "reject" and "edit": a suspect order
        // gives confirm, reject, trust, edit.
        QStringList out{QStringLiteral("confirm"), QStringLiteral("reject")};
        if (isSuspectOrder(order))
            out << QStringLiteral("trust");
        return out << QStringLiteral("edit");
    }
    if (status == QLatin1String("confirmed"))
        return {QStringLiteral("pack"), QStringLiteral("ship"), QStringLiteral("cancel"), QStringLiteral("edit")};
    if (status == QLatin1String("packed"))
        return {QStringLiteral("ship"), QStringLiteral("cancel"), QStringLiteral("edit")};
    // From here on the parcel has left, so cancel and edit are gone and "return" is the way back,
    // even after completion.
    if (status == QLatin1String("shipped"))
        return {QStringLiteral("complete"), QStringLiteral("return")};
    if (status == QLatin1String("completed"))
        return {QStringLiteral("return")};
    return {};
}

} // namespace core
