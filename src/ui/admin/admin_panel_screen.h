#pragma once

// The vendor's console: every customer shop with its owner, contact, sign-up, last sign-in,
// bills, staff and storefront link; a search, the "all"/"new" chips in a strip pinned to the
// top of the list, the banner and purge of the test shops the server found, and the creation
// of a shop for a customer with the welcome text handed over by clipboard or chat. The server
// checks the vendor's rights on every request. Event-loop thread.

#include "ui/admin/admin_panel_model.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace base {
class Clock;
class Random;
}

namespace core {
class UrlOpener;
}

namespace ui {

struct AdminPanelTools
{
    std::shared_ptr<const data::AdminApi> api;
    base::Clock *clock = nullptr;
    base::Random *random = nullptr; // the secure source for proposed passwords
    core::UrlOpener *urls = nullptr;
    QString downloadUrl; // the application's download page, in the welcome text
    QString chatLinkUrl; // the chat service's click-to-chat address, the number goes after it
};

class AdminPanelScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwoColumnsFrom = 1000;
    static constexpr int kPinnedHeight = 50;
    // Pulling down at the top of the list reloads: on the desktop, this much wheel turned up
    // (three notches) while the list is already at its top.
    static constexpr int kPullWheel = 360;

    explicit AdminPanelScreen(AdminPanelTools tools, QWidget *parent = nullptr);

    AdminPanelModel &model() { return *_model; }
    QCoro::Task<> createShop();
    QCoro::Task<> purgeTestAccounts();
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildCards();
    void placePinned();
    QWidget *makeCard(const AdminShopCard &card, QWidget *parent) const;

    AdminPanelTools _tools;
    AdminPanelModel *_model;
    QToolButton *_create;
    QToolButton *_refresh;
    QStackedWidget *_stack;
    QLabel *_error;
    QScrollArea *_scroll;
    QWidget *_banner;
    QLabel *_bannerText;
    QPushButton *_purge;
    QLineEdit *_search;
    QLabel *_count;
    QWidget *_pinnedSlot;
    QWidget *_pinned;
    QPushButton *_chipAll;
    QPushButton *_chipNew;
    QProgressBar *_progress;
    QWidget *_list;
    QGridLayout *_grid;
    QLabel *_empty;
    int _columns = 1;
    int _pulled = 0;
};

} // namespace ui
