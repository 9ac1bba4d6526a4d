#include "ui/sidemenu/side_menu_model.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/staff/perms.h"
#include "data/orders/counter_mirrors.h"
#include "ui/kit/page_registry.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The rights of the person at the till, asked by key.
struct MenuRights
{
    const core::Perms &perms;
    bool operator()(const char *key) const { return perms.can(QString::fromLatin1(key)); }
};

} // namespace

bool hasManagementBlock(const core::Perms &perms)
{
    const MenuRights can{perms};
    for (const char *key : {"purchasing", "report.view", "stock.manage", "stock.view",
                 "promo.manage", "table.qr", "branch.switch", "staff.manage"}) {
        if (can(key))
            return true;
    }
    return false;
}

bool showsMenuEditRow(const core::Perms &perms)
{
    return perms.can(u"settings.shop"_s);
}

QStringList sideMenuIds(const SideMenuState &state, const core::Perms &perms)
{
    const MenuRights can{perms};
    QStringList ids{u"pos"_s, u"qrMenu"_s, u"online"_s, u"pending"_s, u"docs"_s};
    if (state.useHoldBills)
        ids << u"holds"_s;
    ids << u"display"_s;
    if (state.agriMode)
        ids << u"agri"_s;
    if (can("expense.manage"))
        ids << u"expenses"_s;
    ids << u"members"_s << u"debt"_s << u"luckyGame"_s << u"slot"_s << u"shift"_s
        << u"shiftHistory"_s;
    if (can("sale.backdate"))
        ids << u"backdate"_s;
    ids << u"ingredients"_s;
    if (state.carWashMode)
        ids << u"commission"_s;
    ids << u"catalog"_s << u"kitchen"_s << u"delivery"_s << u"tables"_s << u"tickets"_s
        << u"rent"_s;
    if (state.vendor)
        ids << u"admin"_s;
    ids << u"settings"_s << u"update"_s << u"manual"_s;
    if (hasManagementBlock(perms)) { // invariant 1
        if (can("purchasing"))
            ids << u"purchasing"_s;
        if (can("branch.switch"))
            ids << u"branches"_s;
        if (can("promo.manage"))
            ids << u"promo"_s;
        if (can("stock.manage") || can("stock.view"))
            ids << u"stock"_s;
        if (can("table.qr"))
            ids << u"tableQr"_s;
        if (can("report.view"))
            ids << u"report"_s << u"staffSales"_s;
        if (state.pinSwitchOn)
            ids << u"pinSwitch"_s;
        if (can("staff.manage"))
            ids << u"staff"_s;
        if (perms.isAdmin())
            ids << u"audit"_s;
    }
    return ids;
}

std::optional<PageId<ShopArgs>> sideMenuPage(const QString &itemId)
{
    static const QHash<QString, PageId<ShopArgs>> opened{
            {u"pending"_s, pages::pendingPayments},
            {u"kitchen"_s, pages::kitchen},
            {u"backdate"_s, pages::backdatedSale},
            {u"tableQr"_s, pages::tableQr},
            {u"report"_s, pages::salesDashboard},
            {u"promo"_s, pages::promotions},
            {u"ingredients"_s, pages::ingredients},
            {u"branches"_s, pages::branchManagement},
            {u"agri"_s, pages::agri},
            {u"expenses"_s, pages::expenses},
            {u"debt"_s, pages::debt},
            {u"shiftHistory"_s, pages::shiftHistory},
            {u"commission"_s, pages::commission},
            {u"catalog"_s, pages::catalog},
            {u"delivery"_s, pages::deliveryMonitor},
            {u"tickets"_s, pages::tickets},
            {u"rent"_s, pages::rent},
            {u"admin"_s, pages::admin},
            {u"purchasing"_s, pages::purchasing},
            {u"stock"_s, pages::stock},
            {u"staffSales"_s, pages::staffSales},
            {u"staff"_s, pages::staff},
            {u"audit"_s, pages::audit},
    };
    const auto it = opened.constFind(itemId);
    if (it == opened.cend())
        return std::nullopt;
    return *it;
}

QString shiftStateText(bool open)
{
    return open ? u"ເປີດກະຢູ່"_s : u"ປິດກະຢູ່"_s;
}

QString customerMenuLink(const QString &menuBaseUrl, const QString &shopId)
{
    const QByteArray code = (shopId + u'|').toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    return menuBaseUrl + u"/?q="_s + QString::fromLatin1(code);
}

bool replaceMember(QList<core::Member> &members, const core::Member &changed)
{
    for (core::Member &m : members) {
        if (m.id == changed.id) {
            m = changed;
            return true;
        }
    }
    return false;
}

QList<core::Reward> rewardsFromPrefs(const base::Prefs &prefs)
{
    QList<core::Reward> out;
    const std::optional<base::Json> list
            = base::tryParseJson(data::CounterMirrors::rewardsText(prefs).toUtf8());
    if (!list || !list->is_array())
        return out;
    for (const base::Json &element : *list) {
        try {
            out.append(core::Reward::fromJson(element));
        } catch (const std::exception &e) {
            base::logLine(u"side menu: a stored prize is skipped: "_s + base::errorText(e));
        }
    }
    return out;
}

} // namespace ui
