/*
 * Decides which side menu items a person is offered and which page each one opens, next to a few
 * stand-alone helpers for the counter. The entry table is expanded once into constant rows of id,
 * page and offer rule. sideMenuIds runs the rule of each row over the state and rights it is
 * given, while sideMenuPage looks a row up by id and does not ask its rule again. Nothing else is
 * kept between calls, so they may come in any order.
 */
#include "ui/sidemenu/side_menu_model.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/menu/menu_entry.h"
#include "core/staff/perms.h"
#include "data/orders/counter_mirrors.h"
#include "ui/kit/pages/page_registry.h"


using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The rights of the person at the till, asked by key.
struct MenuRights
{
    // Borrowed, so a MenuRights must not outlive the rights it was made from; here each one lasts
    // for a single call.
    const core::Perms &perms;
    bool operator()(const char *key) const { return perms.can(QString::fromLatin1(key)); }
};

} // namespace

// One right of the list is enough. A key tested through managed() has to stand in this list too,
// or a person holding just that right would be refused its entry.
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

namespace {

// The rules that offer an entry (the `offer` column of VEXLO_MENU_ENTRIES), each over the
// counter's state and the rights of the person at the till.
namespace sideMenuOffer {

using Rule = bool (*)(const SideMenuState &, const core::Perms &);

// Both halves must hold. For a key in hasManagementBlock's list the second implies the first.
bool managed(const core::Perms &perms, const char *key) // invariant 1
{
    return hasManagementBlock(perms) && MenuRights{perms}(key);
}

// These names are what the offer column may use. The lambdas capture nothing, which lets them
// become plain function pointers.
constexpr Rule always = [](const SideMenuState &, const core::Perms &) { return true; };
constexpr Rule never = [](const SideMenuState &, const core::Perms &) { return false; };
constexpr Rule holdBills = [](const SideMenuState &s, const core::Perms &) { return s.useHoldBills; };
constexpr Rule agriMode = [](const SideMenuState &s, const core::Perms &) { return s.agriMode; };
constexpr Rule carWash = [](const SideMenuState &s, const core::Perms &) { return s.carWashMode; };
constexpr Rule vendor = [](const SideMenuState &s, const core::Perms &) { return s.vendor; };
// This rule and backdateRight skip the management block: a cashier whose one right is
// "expense.manage" passes here although hasManagementBlock is false.
constexpr Rule expenseRight = [](const SideMenuState &, const core::Perms &p) {
    return MenuRights{p}("expense.manage");
};
constexpr Rule backdateRight = [](const SideMenuState &, const core::Perms &p) {
    return MenuRights{p}("sale.backdate");
};
constexpr Rule purchasingRight = [](const SideMenuState &, const core::Perms &p) {
    return managed(p, "purchasing");
};
constexpr Rule branchRight = [](const SideMenuState &, const core::Perms &p) {
    return managed(p, "branch.switch");
};
constexpr Rule promoRight = [](const SideMenuState &, const core::Perms &p) {
    return managed(p, "promo.manage");
};
constexpr Rule stockRight = [](const SideMenuState &, const core::Perms &p) {
    return managed(p, "stock.manage") || managed(p, "stock.view");
};
constexpr Rule tableQrRight = [](const SideMenuState &, const core::Perms &p) {
    return managed(p, "table.qr");
};
constexpr Rule reportRight = [](const SideMenuState &, const core::Perms &p) {
    return managed(p, "report.view");
};
// With the switch on, a person holding only "sale.backdate" still gets false, as that right is not
// in the management block.
constexpr Rule pinSwitch = [](const SideMenuState &s, const core::Perms &p) {
    return s.pinSwitchOn && hasManagementBlock(p);
};
constexpr Rule staffRight = [](const SideMenuState &, const core::Perms &p) {
    return managed(p, "staff.manage");
};
// The admin flag does not replace the rights: at least one management right must be granted as
// well.
constexpr Rule adminRole = [](const SideMenuState &, const core::Perms &p) {
    return p.isAdmin() && hasManagementBlock(p);
};

} // namespace sideMenuOffer

// The page column of VEXLO_MENU_ENTRIES: a page id of the registry, or `none`.
namespace sideMenuPages {
using namespace pages;
// Lets the page column say `none` and still resolve once the row macro puts sideMenuPages:: before
// it.
constexpr std::nullopt_t none = std::nullopt;
} // namespace sideMenuPages

struct SideMenuRow
{
    QString id;
    std::optional<PageId<ShopArgs>> page;
    sideMenuOffer::Rule offer;
};

const QList<SideMenuRow> &sideMenuRows()
{
// The page and offer columns are bare names that get their namespace here, so a misspelt one fails
// to compile. The id must be a string literal for QStringLiteral.
#define VEXLO_SIDE_MENU_ROW(id, group, icon, lo, en, page, offer) \
    {QStringLiteral(id), std::optional<PageId<ShopArgs>>(sideMenuPages::page), sideMenuOffer::offer},
    static const QList<SideMenuRow> rows = {VEXLO_MENU_ENTRIES(VEXLO_SIDE_MENU_ROW)};
#undef VEXLO_SIDE_MENU_ROW
    return rows;
}

} // namespace

QStringList sideMenuIds(const SideMenuState &state, const core::Perms &perms)
{
    QStringList ids;
    for (const SideMenuRow &row : sideMenuRows()) {
        if (row.offer(state, perms))
            ids << row.id;
    }
    return ids;
}

// An unknown id and an entry that opens no page give the same empty result.
std::optional<PageId<ShopArgs>> sideMenuPage(const QString &itemId)
{
    for (const SideMenuRow &row : sideMenuRows()) {
        if (row.id == itemId)
            return row.page;
    }
    return std::nullopt;
}

QString shiftStateText(bool open)
{
    return open ? u"ເປີດກະຢູ່"_s : u"ປິດກະຢູ່"_s;
}

QString customerMenuLink(const QString &menuBaseUrl, const QString &shopId)
{
    // Shop "abc" becomes "abc|" and then "YWJjfA==", so the link ends in "/?q=YWJjfA==". The URL
    // alphabet uses - and _ where plain Base64 has + and /, which would change meaning in a query.
    const QByteArray code = (shopId + u'|').toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    return menuBaseUrl + u"/?q="_s + QString::fromLatin1(code);
}

// Stops at the first match, and the member keeps its place in the list.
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
        // The try stands inside the loop so that a bad element costs only itself: of three with
        // the second unreadable, two are returned.
        try {
            out.append(core::Reward::fromJson(element));
        } catch (const std::exception &e) {
            base::logLine(u"side menu: a stored prize is skipped: "_s + base::errorText(e));
        }
    }
    return out;
}

} // namespace ui
