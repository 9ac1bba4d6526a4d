#pragma once

// The shop's desk for storefront orders: the storefront link, sale-record warnings with their
// repair, five tabs of order cards with their chips, bulk selection, and the detail sheet of
// one order with its status actions. Keys: "online-loading", "online-offline", "online-link",
// "online-copy-link", "online-problem", "online-fix", "online-tab-<n>", "online-suspect",
// "online-bulk-start", "online-bulk-all", "online-bulk-count", "online-bulk-trust",
// "online-bulk-reject", "online-bulk-delete", "online-bulk-close", "online-print-all",
// "online-card" (its accessible name is the order id), "online-empty", "assist-new",
// "open-live", "online-share", "online-settings".

#include "core/online/shipping_label.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/online/online_orders_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace data {
class ShareUi;
}

namespace ui {



class OnlineOrdersScreen : public QWidget
{
    Q_OBJECT
public:
    // What the desk opens elsewhere: parcel labels of some orders, the assisted order page,
    // live selling and the storefront settings. When the assisted order or the settings page
    // closes (the desk is on top again) the desk pulls / refreshes. The assisted order is
    // handed the storefront's address (empty while unknown), which its parcel label's tracking
    // QR needs.
    struct Openers
    {
        std::function<void(QWidget *from, QList<core::ShippingLabel> labels)> printLabels;
        std::function<void(QWidget *from, QString shopUrl)> assist;
        std::function<void(QWidget *from)> live;
        std::function<void(QWidget *from)> settings;
    };

    // `prompts` answers the actions' questions in place of the dialogs (tests); none: dialogs.
    OnlineOrdersScreen(OnlineOrdersModel::Context context, Openers openers, OnlineOrderPrompts *prompts = nullptr,
                       QWidget *parent = nullptr);
    ~OnlineOrdersScreen() override;

    OnlineOrdersModel &model() { return *_model; }
    // Opens the detail sheet of the order `id`.
    void openDetail(const QString &id);
    // The detail sheet while it is open (tests).
    ModalDialog *detailSheet() const { return _detail; }
    void printLabels(std::vector<base::Json> orders);
    // The bar's "ໂຫຼດໃໝ່" (also F5): pulls and asks the storefront again; a press while one
    // runs does nothing.
    void refreshNow();

private:
    class DialogPrompts;
    // Rebuilds once on the next turn of the event loop, however many changes came.
    void scheduleRebuild();
    void rebuild();
    // Adds the next cards of the tab when the list is scrolled near its end.
    void addCards();
    QWidget *buildLinkCard(QWidget *parent);
    QWidget *buildBulkBar(QWidget *parent, int shown);
    QWidget *buildCard(const base::Json &order, QWidget *parent);
    QWidget *banner(const QString &role, const QString &icon, const QString &text, QWidget *parent);
    void showMessage(const QString &text, bool error);
    void assist();
    // Runs `then` once, when this page is the navigator's top page again.
    void whenBackOnTop(std::function<void()> then);

    Openers _openers;
    std::unique_ptr<DialogPrompts> _prompts;
    std::unique_ptr<data::ShareUi> _share;
    OnlineOrdersModel *_model;
    QStackedWidget *_stack;
    QScrollArea *_scroll;
    QPushButton *_assist;
    QToolButton *_shareButton;
    QToolButton *_settingsButton;
    QToolButton *_refreshButton;
    QProgressBar *_refreshing;
    QPointer<ModalDialog> _detail;
    bool _rebuildQueued = false;
    // The cards built so far of the shown tab, and where more are added.
    std::vector<base::Json> _shown;
    std::size_t _built = 0;
    QPointer<QVBoxLayout> _cardColumn;
};

} // namespace ui
