#pragma once

// The market collector's page: the active stalls by tab (not yet collected, in arrears,
// collected) or by search, the day's figures, and the collection sheet a row opens. Every
// collection is a receipt booked with its sale in one call into data::RentBook; Admins void
// receipts and edit tenants and closing days. The rules are core/rent's.
// Keys: rent-closed, rent-add, rent-collected, rent-figures, rent-date, rent-closed-notice,
// rent-search, rent-tab-<bucket>, rent-row-<tenant id>, rent-collect-<tenant id>,
// rent-row-status-<tenant id>, rent-none, rent-empty, rent-add-first, rent-void-confirm,
// rent-done-bar with rent-done-text, rent-share and rent-done-close.
// Event-loop thread.

#include "core/rent/rent_board.h"
#include "data/rent/rent_book.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace core {
class UrlOpener;
}

namespace data {
class FileShare;
class PosRepository;
} // namespace data

namespace ui {

class Haptics;

struct RentScreenArgs
{
    data::PosRepository *repo = nullptr;
    QString by; // the collector and voider
    QString shopName;
    std::optional<QString> shiftId; // the open drawer shift, stored on the sales
    bool isAdmin = false;
    const base::Clock *clock = nullptr; // required: the program's clock
    PrintingServices printing; // prefs null: printing fails into the printer dialog
    data::FileShare *share = nullptr; // null: sharing is not offered
    Haptics *haptics = nullptr;
    core::UrlOpener *urls = nullptr; // null: the call button opens nothing
};

// What the collection sheet gives back.
struct RentCollectResult
{
    QStringList keys;
    QString method;
    bool print = false;
};

// The sheet of one tenant: what is owed, the picks, the calendar and the latest receipts.
// Keys: rent-sheet, rent-edit, rent-call, rent-settled, rent-pick-past, rent-past-title,
// rent-past-line, rent-pick-now, rent-ahead-minus, rent-ahead, rent-ahead-plus, rent-ahead-text,
// rent-cal-prev, rent-cal-title, rent-cal-next, rent-calendar, rent-day-<key>, rent-month-<key>,
// rent-receipt-<id> (its menu button rent-receipt-menu-<id>), rent-total, rent-foot,
// rent-method (rent-method-cash, rent-method-transfer), rent-collect, rent-collect-noprint.
class RentCollectSheet : public ModalDialog
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> edit;
        std::function<void(const core::RentPayment &)> print;
        std::function<void(const core::RentPayment &)> voidIt;
    };
    // Amounts are in `currency`, the shop's base currency.
    RentCollectSheet(core::RentCollectState state, bool isAdmin, Actions actions,
            core::UrlOpener *urls, QString currency);

    const core::RentCollectState &state() const { return _state; }
    const std::optional<RentCollectResult> &collected() const { return _result; }
    // The entries of a receipt's menu, as its button would offer them.
    QStringList receiptMenu(const QString &paymentId) const;
    void runReceiptMenu(const QString &paymentId, int entry);

private:
    void refresh();
    void drawCalendar();
    void finish(bool print);

    core::RentCollectState _state;
    bool _isAdmin;
    QString _currency;
    Actions _actions;
    std::optional<RentCollectResult> _result;
    QLabel *_settled = nullptr;
    QCheckBox *_past = nullptr;
    QCheckBox *_now = nullptr;
    QLabel *_ahead = nullptr;
    QLabel *_aheadText = nullptr;
    QPushButton *_minus = nullptr;
    QPushButton *_plus = nullptr;
    QLabel *_calTitle = nullptr;
    QWidget *_calendar = nullptr;
    QGridLayout *_calGrid = nullptr;
    QLabel *_foot = nullptr;
    QLabel *_total = nullptr;
    QPushButton *_cash = nullptr;
    QPushButton *_transfer = nullptr;
    QPushButton *_collect = nullptr;
    QPushButton *_collectNoPrint = nullptr;
};

class RentScreen : public QWidget
{
    Q_OBJECT
public:
    // `currency`: the shop's base currency, of the rates, the receipts and their sales.
    RentScreen(RentScreenArgs args, QString currency, QWidget *parent = nullptr);

    const data::RentLoad &loaded() const { return _load; }
    void reload();

    // The collection flow of one tenant: opens its sheet; the collection runs as it closes
    // with a result.
    RentCollectSheet *openCollect(const QString &tenantId);
    // Stores what was picked for the tenant, then prints when asked and offers the share.
    void collect(const core::Tenant &tenant, const RentCollectResult &result);
    QCoro::Task<> printReceipt(core::Tenant tenant, core::RentPayment payment);
    QCoro::Task<> shareReceipt(core::Tenant tenant, core::RentPayment payment);
    // Asks first; the void runs on yes.
    ModalDialog *confirmVoid(const core::RentPayment &payment);
    void editTenant(std::optional<core::Tenant> tenant);
    void editClosed();

    const std::optional<core::RentPayment> &lastCollected() const { return _lastCollected; }

private:
    void redraw();
    QWidget *makeRow(const core::Tenant &tenant, const QStringList &due, core::RentBucket bucket);
    void afterVoid();
    const core::Tenant *tenantById(const QString &id) const;
    QDateTime now() const;

    RentScreenArgs _args;
    QString _currency;
    data::RentBook _book;
    data::RentLoad _load;
    core::RentBucket _tab = core::RentBucket::Unpaid;
    QPointer<RentCollectSheet> _sheet;
    std::optional<core::RentPayment> _lastCollected;
    std::optional<core::Tenant> _lastTenant;

    QLabel *_date;
    QLabel *_collected;
    QLabel *_figures;
    QLabel *_closedNotice;
    QLineEdit *_search;
    QWidget *_tabs;
    std::map<core::RentBucket, QPushButton *> _tabButtons;
    QVBoxLayout *_rows;
    QWidget *_rowsBox;
    QWidget *_doneBar;
    QLabel *_doneText;
};

} // namespace ui
