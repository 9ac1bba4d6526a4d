#pragma once

// The online orders desk without its widgets: the shop's storefront orders as the local store
// holds them, the storefront's link, the selected tab, bulk selection, and the status and bulk
// actions with their sale records. Every change of an order is a request to the storefront
// followed by a pull; the list follows the store's change stream. Event-loop thread; the
// repository and client must outlive the model (the tasks it starts hold the model weakly
// and its own parts strongly, so a closed screen drops late results).

#include "base/json.h"
#include "core/money/shop_finance.h"
#include "core/online/online_orders_view.h"
#include "data/storefront/storefront_api.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace base {
class Clock;
}

namespace core {
class UrlOpener;
}

namespace data {
class CodGuard;
class NetImageCache;
class OnlineOrderRecorder;
class OnlineOrderSync;
class PosRepository;
} // namespace data

namespace ui {

// What the actions ask the user; the screen answers with dialogs, tests with a script.
class OnlineOrderPrompts
{
public:
    virtual ~OnlineOrderPrompts() = default;
    // The field's text with its outer white space removed (possibly empty), or none when the
    // dialog was left.
    virtual QCoro::Task<std::optional<QString>> askText(core::OnlinePrompt prompt) = 0;
    // True only for the confirming button `yesLabel`; `noLabel` closes with false.
    virtual QCoro::Task<bool> confirm(QString title, QString text, QString yesLabel, bool danger,
                                      QString noLabel = QStringLiteral("ກັບຄືນ")) = 0;
};

class OnlineOrdersModel : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        data::PosRepository &repository;
        data::StorefrontApi &api;
        base::Clock &clock;
        const core::ShopFinance &finance; // the shop's base currency, of the sales recorded
        QString staffName;
        bool isAdmin = false;
        // Web pictures (a transfer slip given by address); none shows such a slip as broken.
        data::NetImageCache *images = nullptr;
        // The detail's call and chat buttons open through it; none: they open nothing.
        core::UrlOpener *urls = nullptr;
    };
    OnlineOrdersModel(Context context, OnlineOrderPrompts &prompts, QObject *parent = nullptr);
    ~OnlineOrdersModel() override;

    // Reads the orders again (newest first), listens to their changes, then refreshes.
    void start();
    // Every stored order, newest first.
    void load();
    // Starts a pull and asks for the storefront's link.
    QCoro::Task<> refresh();

    const std::vector<base::Json> &orders() const { return _orders; }
    const std::optional<data::StorefrontInfo> &info() const { return _info; }
    const std::optional<QString> &infoError() const { return _infoError; }
    bool isAdmin() const { return _isAdmin; }
    const QString &staffName() const { return _staffName; }
    data::StorefrontApi &api() { return _api; }
    data::PosRepository &repository() { return _repo; }
    data::CodGuard &guard() { return *_guard; }
    data::NetImageCache *images() const { return _images; }
    core::UrlOpener *urls() const { return _urls; }
    OnlineOrderPrompts &prompts() { return _prompts; }
    // Shows a message bar (green, or red for an error) while the desk is open.
    void notify(const QString &text, bool error = false) { say(text, error); }
    qint64 nowMs() const;

    // Only the spinner: nothing loaded, nothing failed, no orders.
    bool waiting() const { return !_info && !_infoError && _orders.empty(); }
    bool offline() const { return _infoError && !_info; }

    int tab() const { return _tab; }
    void selectTab(int tab);
    std::array<int, core::kOnlineTabCount> tabCounts() const { return _counts; }
    // The orders of the selected tab, in list order.
    std::vector<base::Json> tabOrders() const;
    // The orders whose sale record is out of step, in list order.
    std::vector<base::Json> problemOrders() const;
    core::PhoneHistory buyerOf(const base::Json &order) const { return _buyers.historyOf(order); }

    // The shop's base currency, of the orders' amounts.
    const QString &currency() const { return _finance.code(); }

    bool selecting() const { return _selecting; }
    void setSelecting(bool on);
    // In the order ticked; only ids of the tab's orders (trimmed at every change).
    const QStringList &selected() const { return _selected; }
    void toggleSelected(const QString &id);
    // Tri-state: all selected → none; otherwise all of the tab.
    void toggleAll();
    Qt::CheckState allState() const;
    bool bulkBusy() const { return _bulkBusy; }
    bool isBusy(const QString &id) const { return _busyIds.contains(id); }

    // The detail sheet's buttons: "confirm", "reject", "trust", "pack", "ship", "cancel",
    // "complete", "return".
    QCoro::Task<> run(base::Json order, QString action);
    // Sends the action; the reply, or none when the storefront refused (its message shown).
    QCoro::Task<std::optional<base::Json>> act(base::Json order, QString action, std::optional<QString> reason = {},
                                               std::optional<QString> tracking = {});
    QCoro::Task<> confirm(base::Json order);
    QStringList shortages(const base::Json &order);
    // "reject", "delete" or "trust" over the selection, in runs of 500.
    QCoro::Task<> bulk(QString action);
    // Records or voids the sale the order's status needs.
    QCoro::Task<> fix(base::Json order);

    // The last message shown (tests).
    const QString &lastMessage() const { return _lastMessage; }

Q_SIGNALS:
    void changed();
    void message(const QString &text, bool error);

private:
    void say(const QString &text, bool error = false);
    void trimSelection();
    void startPull();

    data::PosRepository &_repo;
    data::StorefrontApi &_api;
    base::Clock &_clock;
    const core::ShopFinance &_finance;
    QString _staffName;
    bool _isAdmin;
    data::NetImageCache *_images;
    core::UrlOpener *_urls;
    OnlineOrderPrompts &_prompts;
    std::shared_ptr<data::CodGuard> _guard;
    std::shared_ptr<data::OnlineOrderRecorder> _recorder;
    std::shared_ptr<data::OnlineOrderSync> _sync;

    std::vector<base::Json> _orders;
    std::array<int, core::kOnlineTabCount> _counts{};
    core::BuyerIndex _buyers;
    std::optional<data::StorefrontInfo> _info;
    std::optional<QString> _infoError;
    int _tab = 0;
    QSet<QString> _busyIds;
    bool _selecting = false;
    QStringList _selected;
    bool _bulkBusy = false;
    QString _lastMessage;
    QMetaObject::Connection _listener;
};

} // namespace ui
