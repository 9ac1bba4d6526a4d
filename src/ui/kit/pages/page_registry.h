#pragma once

// The pages of the program by id, each made by a factory. `app` fills the registry with the
// services it made, and screens open one another through the navigator by id (the splash
// hands over to the login page or the sale screen, sign-in and sign-out swap those two, the
// side menu opens its pages), so no screen includes another area's screen. Event-loop thread.
//
// Every id is declared once, in VEXLO_PAGE_LIST below, with what the page is opened with and
// what it hands back when it closes; the registry and the navigator take only those typed ids,
// so a page cannot be opened with another page's arguments. An id is either `Built` (app
// registers it: tests/app/app_pages_test.cpp checks the program's real registration) or
// `Later` (its screen is not part of the program yet: it is opened through the placeholder
// helpers, and the same test fails once it is registered, so the mark is kept true).

#include "core/menu/menu_hidden_set.h"
#include "core/catalogue/categories/category_choice.h"
#include "core/staff/shop_user.h"
#include "core/staff/staff_position.h"
#include "ui/kit/pages/counter_tools.h"

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QWidget;

namespace core {
class InvoiceDoc;
}

namespace ui {

// A page opened with nothing.
struct NoArgs
{
};

// What a page of the shop is opened with: the signed-in user, whose shop the page is of, and,
// from the counter, its hand-offs (settings, reward games).
struct ShopArgs
{
    core::ShopUser user;
    std::optional<CounterTools> counterTools;
};

// The permissions editor: one account (uid, name, role), or one custom position.
struct StaffPermsArgs
{
    ShopArgs shop;
    QString uid;
    QString name;
    QString role;
    std::optional<core::StaffPosition> position;
};

// What the side menu's editor offers; it closes with the new hidden set, or nothing when the
// user leaves without saving.
struct MenuEditorArgs
{
    QStringList ids;
    core::MenuIdSet hidden;
    QString lang;
};
using MenuEditorResult = std::optional<core::MenuIdSet>;

// The spreadsheet import of a shop, with the shop's categories in their list order.
struct ExcelImportArgs
{
    QString shopId;
    QList<core::CategoryChoice> categories;
};

// The barcode label page of a shop, with the shop's categories in their list order.
struct LabelPrintArgs
{
    QString shopId;
    QList<core::CategoryChoice> categories;
};

// Declared by their areas (ui/holds/hold_list_context.h, ui/tables/table_monitor_model.h,
// ui/online/online_order_edit_screen.h, ui/online/online_assist_screen.h) and by the kit
// (ui/kit/pages/bill_args.h).
struct BillArgs;
struct OrderDocumentArgs;
struct HoldListContext;
struct TableMonitorArgs;
struct TableMonitorResult;
struct OnlineOrderEditArgs;
struct OnlineOrderEditResult;
struct OnlineAssistArgs;
// Declared in ui/kit/pages/doc_pages.h.
struct DocumentsArgs;
struct DocEditorArgs;
struct OrderDocumentArgs;
// Declared in ui/kit/pages/live_pages.h.
struct LiveHomeArgs;
using DocEditorResult = std::shared_ptr<core::InvoiceDoc>;

// The id of a page opened with `Args` that hands back a `Result` when it closes (void: none).
template <class Args, class Result = void>
struct PageId
{
    using ArgsType = Args;
    using ResultType = Result;
    QLatin1String name;
    operator QString() const { return QString(name); }
};

// Hears a page's result once, when it closes.
template <class Result>
using PageDone = std::function<void(const Result &)>;

enum class PageStage { Built, Later };

// The program's pages: X(id, Args, Result, stage). A new screen adds its line here and its
// factory in its area's src/app/<area>_pages.cpp.
#define VEXLO_PAGE_LIST(X) \
    X(login, NoArgs, void, Built) \
    X(shopSignUp, NoArgs, void, Built) \
    X(pos, core::ShopUser, void, Built) /* the sale screen of the signed-in user */ \
    X(docPrinterSettings, ShopArgs, void, Built) \
    X(labelPrinterSettings, ShopArgs, void, Built) \
    X(printRoles, ShopArgs, void, Built) \
    X(printerSettings, ShopArgs, void, Built) \
    X(onboarding, ShopArgs, void, Built) /* a dialog: the set-up wizard */ \
    X(pendingPayments, ShopArgs, void, Built) /* QR sales awaiting money */ \
    X(tableMonitor, TableMonitorArgs, TableMonitorResult, Built) \
    X(kitchen, ShopArgs, void, Built) /* the kitchen display of the user's shop */ \
    X(expiryOverview, ShopArgs, void, Built) \
    X(variantSales, ShopArgs, void, Built) \
    X(tableQr, ShopArgs, void, Built) /* the spots' menu codes of the signed-in shop */ \
    X(holds, HoldListContext, void, Built) /* the held bills list */ \
    X(promotions, ShopArgs, void, Built) /* a ModalDialog to open() */ \
    X(menuEditor, MenuEditorArgs, MenuEditorResult, Built) /* a QDialog to open() */ \
    X(backdatedSale, ShopArgs, void, Built) /* past bills, recorded as the user's name */ \
    X(settings, ShopArgs, void, Built) /* the settings hub, with the counter's tools */ \
    X(taxSettings, ShopArgs, void, Built) /* the shop tax mode and monthly VAT */ \
    X(categoryManager, ShopArgs, void, Built) \
    X(zoneSettings, ShopArgs, void, Built) /* the shop's zones and their spots */ \
    X(quarantine, ShopArgs, void, Built) /* pulled records the user's shop kept aside */ \
    X(storefrontSettings, ShopArgs, void, Built) /* the user's shop's web storefront */ \
    X(salesDashboard, ShopArgs, void, Built) /* the side menu's "report" */ \
    X(ingredients, ShopArgs, void, Built) /* the kitchen's ingredients, as the user's name */ \
    X(documentEditor, DocEditorArgs, DocEditorResult, Built) /* one document, handed back edited */ \
    X(branchManagement, ShopArgs, void, Built) \
    X(shopConfig, ShopArgs, void, Built) \
    X(localData, ShopArgs, void, Built) \
    X(stockManagement, ShopArgs, void, Built) /* out of stock: "add stock" */ \
    X(deliveryMonitor, ShopArgs, void, Built) /* the counter's notices and side menu */ \
    X(onlineOrders, ShopArgs, void, Built) /* the storefront's orders desk */ \
    X(stockReconcileResult, ShopArgs, void, Built) \
    X(members, ShopArgs, void, Built) /* the side menu's rows, with the counter's tools */ \
    X(luckyGame, ShopArgs, void, Built) \
    X(slotGame, ShopArgs, void, Built) \
    X(rewardManagement, ShopArgs, void, Built) \
    X(onlineOrderEdit, OnlineOrderEditArgs, OnlineOrderEditResult, Built) /* a ModalDialog over the order sheet */ \
    X(onlineAssist, OnlineAssistArgs, void, Built) /* an order placed for a chat customer */ \
    X(docs, DocumentsArgs, void, Built) /* the documents home, over the opener's host */ \
    X(agri, ShopArgs, void, Built) \
    X(expenses, ShopArgs, void, Built) \
    X(debt, ShopArgs, void, Built) \
    X(shiftHistory, ShopArgs, void, Built) \
    X(commission, ShopArgs, void, Built) \
    X(catalog, ShopArgs, void, Built) /* the brand catalogue, with the counter's lists */ \
    X(delivery, ShopArgs, void, Built) /* the delivery monitor, as the side menu named it */ \
    X(tickets, ShopArgs, void, Built) /* a venue's entry and parking tickets */ \
    X(ticketTypes, ShopArgs, void, Built) /* the venue's ticket types and event name, for admins */ \
    X(rent, ShopArgs, void, Built) \
    X(admin, ShopArgs, void, Built) \
    X(purchasing, ShopArgs, void, Built) /* the shop's purchasing, with the user */ \
    X(stock, ShopArgs, void, Built) \
    X(staffSales, ShopArgs, void, Built) \
    X(staff, ShopArgs, void, Built) \
    X(audit, ShopArgs, void, Built) \
    X(bill, BillArgs, void, Built) /* a ModalDialog to open(): one sold bill (ui/kit/pages/bill_args.h) */ \
    X(orderDocument, OrderDocumentArgs, void, Built) /* a sheet: a bill made into a document */ \
    X(excelImport, ExcelImportArgs, void, Built) /* products or a stock count from a workbook */ \
    X(labelPrint, LabelPrintArgs, void, Built) /* barcode labels of ticked products */ \
    X(liveHome, LiveHomeArgs, void, Built) /* live selling, from the online orders */ \
    X(staffPermissions, StaffPermsArgs, void, Built) /* one account's or one position's rights */ \
    X(staffPositions, ShopArgs, void, Built) /* the shop's named positions */

namespace pages {
#define VEXLO_DECLARE_PAGE(id, Args, Result, stage) \
    inline constexpr PageId<Args, Result> id{QLatin1String(#id)};
VEXLO_PAGE_LIST(VEXLO_DECLARE_PAGE)
#undef VEXLO_DECLARE_PAGE

struct Listed
{
    QLatin1String name;
    PageStage stage;
};
// Every id of the list, for the checks over the program's registration.
#define VEXLO_LIST_PAGE(id, Args, Result, stage) Listed{QLatin1String(#id), PageStage::stage},
inline constexpr Listed listed[] = {VEXLO_PAGE_LIST(VEXLO_LIST_PAGE)};
#undef VEXLO_LIST_PAGE
} // namespace pages

class PageRegistry
{
public:
    // Registers (or replaces) the factory of `id`. A factory makes the page; it may throw, and
    // the navigator shows the error view in its place. A page with a result gets the callback
    // that hears it.
    template <class A>
    void add(PageId<A> id, std::type_identity_t<std::function<QWidget *(const A &)>> factory)
    {
        if (factory)
            addErased(id.name, tagOf<A, void>(), [f = std::move(factory)](const void *args, const void *) {
                return f(*static_cast<const A *>(args));
            });
    }
    template <class A, class R>
        requires(!std::is_void_v<R>)
    void add(PageId<A, R> id,
            std::type_identity_t<std::function<QWidget *(const A &, PageDone<R>)>> factory)
    {
        if (factory)
            addErased(id.name, tagOf<A, R>(), [f = std::move(factory)](const void *args, const void *done) {
                return f(*static_cast<const A *>(args), *static_cast<const PageDone<R> *>(done));
            });
    }

    bool contains(const QString &id) const { return _factories.contains(id); }

    // A new page `id`; base::Error for an id nobody registered, or what its factory throws.
    template <class A>
    QWidget *make(PageId<A> id, const A &args) const
    {
        return makeErased(id.name, tagOf<A, void>(), &args, nullptr);
    }
    template <class A, class R>
        requires(!std::is_void_v<R>)
    QWidget *make(PageId<A, R> id, const A &args, PageDone<R> done) const
    {
        return makeErased(id.name, tagOf<A, R>(), &args, &done);
    }

private:
    using Tag = const void *;
    using Erased = std::function<QWidget *(const void *args, const void *done)>;
    struct Entry
    {
        Tag tag;
        Erased make;
    };
    // One address per pair of types in the whole program (not typeid: see HACKING.md).
    template <class A, class R>
    static Tag tagOf()
    {
        static const char tag = 0;
        return &tag;
    }
    void addErased(QLatin1String id, Tag tag, Erased make);
    QWidget *makeErased(QLatin1String id, Tag tag, const void *args, const void *done) const;

    QHash<QString, Entry> _factories;
};

} // namespace ui
