#pragma once

// The counter's side menu and what its items do: it fills the drawer from the counter's state
// (side_menu_model.h decides who is offered what), opens each item's page by id (a
// placeholder page for screens not yet in the program), and carries the menu's own tools:
// menu editing, the customer QR menu, the reward games' hand-offs, the settings hand-off with
// the reload of preferences after it, prize management, the update check, backup and
// restore, and logout. The prizes kept in the preference "rewards" are read at start, so they
// survive a restart. Every step that waits does nothing further once the counter has closed.
// What it needs of the counter comes through MenuCounter. Owned by the counter screen;
// event-loop thread.
// Keys: customerQrDialog, customerQrImage, customerQrCopy, customerQrClose, slotPlayers,
// slotPlayer (one per member).

#include "core/membership/member.h"
#include "core/membership/reward.h"
#include "core/menu/menu_hidden_set.h"
#include "core/menu/menu_item_data.h"
#include "core/print/transport/system_printing.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/kit/pages/counter_tools.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/sidemenu/menu_counter.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {
class UrlOpener;
}

namespace ui {

class BackupRestore;
class CounterModel;
class CounterSettings;
class SideMenu;
class UpdateCheck;

class CounterMenu : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAutoCheckDelayMs = 2000;

    CounterMenu(
            std::unique_ptr<MenuCounter> host, CounterServices services, CounterModel &counter);
    ~CounterMenu() override;

    SideMenu &drawer() const { return *_drawer; }
    UpdateCheck &updates() const { return *_updates; }
    BackupRestore &backup() const { return *_backup; }
    // Where the guide page and downloads open (the system browser by default).
    void setUrlOpener(core::UrlOpener &urls);

    void open();
    // The online orders page, as the getting-started card's step asks for it.
    void showOnlineOrders();
    // The items offered now, with their actions, labelled in `lang`.
    QList<core::MenuItemData> items(const QString &lang);

    // Opens the menu editor page for the listed ids; the choice becomes the screen's hidden
    // ids and is merged into the shop configuration. A failure to store it is shown.
    void editMenu(QStringList ids, QString lang);
    // The prize dialog for those who may manage members; nothing otherwise.
    QCoro::Task<> manageRewards();
    void saveRewards(const QList<core::Reward> &rewards);
    // A member changed by a reward game replaces the one with its id, and the member list is
    // copied to its preference; a member not in the list is ignored.
    void onMemberChanged(const core::Member &member);
    // The device preferences again after the settings screen closed.
    void reloadSettingsPrefs();
    // What the settings screen and the games are handed.
    CounterTools tools();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void storeMenuHidden(QWidget *screen, CounterSettings &settings,
            data::PosRepository *repo, const core::MenuIdSet &chosen);
    void run(const QString &id, const QString &label);
    void openPage(PageId<ShopArgs> id, const QString &title, bool withTools = false);
    // Opens page `id` with `args` (the signed-in user added): pushed, or a dialog over the
    // counter; an id nobody registered opens the placeholder titled `title`.
    void openPageWith(PageId<ShopArgs> id, const QString &title, ShopArgs args);
    void openSettings(const QString &title);
    void openOnlineOrders();
    void openMembers();
    void showCustomerQr();
    QCoro::Task<> playSlot(QString title);
    QCoro::Task<> checkByHand();
    void logout();

    std::unique_ptr<MenuCounter> _host;
    QWidget &_screen;
    PosScreenModel &_model;
    CounterServices _services;
    CounterModel &_counter;
    SideMenu *_drawer;
    UpdateCheck *_updates;
    BackupRestore *_backup;
    core::NoUrlOpener _noUrls; // without the program's printing set: the guide opens nothing
    core::UrlOpener *_urls;
    bool _autoCheckScheduled = false;
};

} // namespace ui
