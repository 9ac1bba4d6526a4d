#pragma once

// The pages of the program by id, each made by a factory. `app` fills the registry with the
// services it made, and screens open one another through the navigator by id (the splash
// hands over to the login page or the sale screen, sign-in and sign-out swap those two, the
// side menu opens its pages), so no screen includes another area's screen. Event-loop thread.

#include "core/menu/menu_hidden_set.h"
#include "core/sale/cart_item.h"
#include "core/staff/shop_user.h"
#include "ui/shell/counter_tools.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ui {

struct HoldListContext;

// The ids of the pages screens open by id.
namespace pages {
inline constexpr QLatin1String docPrinterSettings{"docPrinterSettings"};
inline constexpr QLatin1String labelPrinterSettings{"labelPrinterSettings"};
inline constexpr QLatin1String printRoles{"printRoles"};
inline constexpr QLatin1String login{"login"};
inline constexpr QLatin1String pos{"pos"};
inline constexpr QLatin1String shopSignUp{"shopSignUp"};
// Opened from the counter, each once its screen is registered.
inline constexpr QLatin1String onboarding{"onboarding"}; // a dialog: the set-up wizard
inline constexpr QLatin1String printerSettings{"printerSettings"};
inline constexpr QLatin1String salesDashboard{"salesDashboard"};
inline constexpr QLatin1String ingredients{"ingredients"};
inline constexpr QLatin1String documentEditor{"documentEditor"};
inline constexpr QLatin1String pendingPayments{"pendingPayments"}; // QR sales awaiting money
inline constexpr QLatin1String tableMonitor{"tableMonitor"}; // closes with finished(TableMonitorResult)
inline constexpr QLatin1String kitchen{"kitchen"}; // the kitchen display of the user's shop
inline constexpr QLatin1String branchManagement{"branchManagement"};
inline constexpr QLatin1String expiryOverview{"expiryOverview"}; // the settings screen, with the shop
inline constexpr QLatin1String variantSales{"variantSales"}; // the stock screen, with the shop
inline constexpr QLatin1String tableQr{"tableQr"}; // the spots' menu codes of the signed-in shop
inline constexpr QLatin1String holds{"holds"}; // the held bills list, with PageArgs::holds
inline constexpr QLatin1String promotions{"promotions"}; // a ModalDialog to open(): the shop's promotions
inline constexpr QLatin1String menuEditor{
        "menuEditor"}; // a QDialog to open(), with PageArgs::menuEditor
inline constexpr QLatin1String backdatedSale{"backdatedSale"}; // past bills, recorded as the user's name
inline constexpr QLatin1String settings{"settings"}; // the settings hub, with the counter's tools
inline constexpr QLatin1String categoryManager{"categoryManager"}; // the user's shop's categories
inline constexpr QLatin1String zoneSettings{"zoneSettings"}; // the shop's zones and their spots
inline constexpr QLatin1String quarantine{"quarantine"}; // pulled records the user's shop kept aside
inline constexpr QLatin1String expenses{"expenses"}; // the expense book of the user's shop
// Opened from the settings screen; placeholders until their screens are registered.
inline constexpr QLatin1String shopConfig{"shopConfig"};
inline constexpr QLatin1String localData{"localData"};
} // namespace pages

// What a page is opened with.
// What the side menu's editor offers and where its choice goes: `chosen` hears the new hidden
// set, or nothing when the user leaves without saving or the editor goes with its parent.
struct MenuEditorArgs
{
    QStringList ids;
    core::MenuIdSet hidden;
    QString lang;
    std::function<void(const std::optional<core::MenuIdSet> &chosen)> chosen;
};

struct PageArgs
{
    // The signed-in shop user (the sale screen).
    std::optional<core::ShopUser> user;
    std::optional<CounterTools> counterTools; // the counter's hand-offs (settings, reward games)
    std::shared_ptr<const HoldListContext> holds = nullptr; // the held bills list: the counter's store, staff, shift and outputs
    // The table monitor's round saver: lines as a new round of a table, giving its id.
    std::function<QCoro::Task<QString>(QString tableName, QList<core::CartItem> lines)> saveTableRound;
    std::shared_ptr<const MenuEditorArgs> menuEditor = nullptr; // the side menu's editor
};

class PageRegistry
{
public:
    // Makes the page; it may throw, and the navigator shows the error view in its place.
    using Factory = std::function<QWidget *(const PageArgs &args)>;

    // Registers (or replaces) the factory of `id`.
    void add(const QString &id, Factory factory);
    bool contains(const QString &id) const { return _factories.contains(id); }

    // A new page `id`; base::Error for an id nobody registered, or what its factory throws.
    QWidget *make(const QString &id, const PageArgs &args = {}) const;

private:
    QHash<QString, Factory> _factories;
};

} // namespace ui
