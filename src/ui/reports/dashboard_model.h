#pragma once

// The sales dashboard's state: the chosen period (a preset or a custom pair of days), the
// branch filter, the shop's details for printing and its partners' profit shares, the live
// lists the body is built from (the period's newest bills, the expenses, the members' debt,
// the branches), the figures' loader, and the two long actions (every bill of the period to a
// workbook; the rollup rebuilt). Every change of the shop's orders restarts one single-shot
// refresh (800 ms) after which the figures load again, so a burst of sales gives one reload.
// Nothing is applied once the screen has closed. Event-loop thread.

#include "core/reports/dashboard_period.h"
#include "core/reports/profit_shares.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"
#include "core/tables/table_zone.h"
#include "data/reports/dashboard_loader.h"
#include "data/reports/dashboard_source.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace base {
class Clock;
class Prefs;
}

namespace core {
class Perms;
class ShopFinance;
}

namespace docs {
class ExcelService;
}

namespace data {
class BillCorrections;
class LocalStats;
class OrderStats;
}

namespace ui {

class LocaleNotifier;

struct DashboardShopInfo
{
    QString name = QStringLiteral("Vexlo Plondi");
    QString address;
    QString phone;
    std::optional<QString> logoPath;
    QString printerSize = QStringLiteral("80mm");
};

class SalesDashboardModel : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        data::LocalStats &stats;
        data::OrderStats &count;
        data::DashboardSource &source;
        base::Prefs &prefs;
        base::Clock &clock;
        const core::Perms &perms; // whether the person at the till sees profit, asked at each build
        const core::ShopFinance &finance; // the shop's base currency
        docs::ExcelService *excel = nullptr; // none: the export is not offered
        data::BillCorrections *corrections = nullptr; // none: bills open read-only
        // Opens the order editor over `context`; `saved` hears the edited bill.
        std::function<void(QWidget *context, const core::Order &, const QList<core::Product> &,
                std::function<void(const core::Order &)> saved)>
                openEditor;
        // Prints the bill's receipt again with the shop's details.
        std::function<QCoro::Task<>(core::Order, DashboardShopInfo)> printReceipt;
        // The program's language, which the page's title is in; Lao without one.
        const LocaleNotifier *locale = nullptr;
    };

    SalesDashboardModel(Services services, QList<core::Product> products, QObject *parent = nullptr);
    ~SalesDashboardModel() override;

    // The opening steps: zones, today, the shop's details and a load, the order watch.
    void start();
    // Stops the watch and the refresh; nothing loaded later is applied.
    void close();
    bool isOpen() const { return _open; }

    // The period.
    void selectPreset(const QString &preset);
    void setCustomRange(const QDate &first, const QDate &last);
    const QString &preset() const { return _preset; }
    const std::optional<core::DayRange> &range() const { return _range; }
    qint64 rangeStartMs() const;
    qint64 rangeEndMs() const;
    bool isDeviceInDate(qint64 ms) const;
    // Now on the screen's clock, local time.
    QDateTime now() const;
    // "dd/MM – dd/MM" of the range, empty without one.
    QString rangeText() const;

    void setBranchId(std::optional<QString> branchId);
    const std::optional<QString> &branchId() const { return _branchId; }

    QCoro::Task<> loadShopInfo();
    const DashboardShopInfo &shopInfo() const { return _shop; }
    const QList<core::ProfitShare> &profitShares() const { return _shares; }
    // Writes the new shares into the shop document and takes them; throws what the write
    // throws, the old shares kept.
    QCoro::Task<> saveProfitShares(QList<core::ProfitShare> shares);
    const QList<core::TableZone> &zones() const { return _zones; }

    // The live lists.
    const QList<core::Order> &orders() const { return _orders; }
    const QList<core::Expense> &allExpenses() const { return _expenses; }
    const base::Money &outstanding() const { return _outstanding; }
    const std::vector<data::BranchEntry> &branches() const { return _branches; }

    data::DashboardLoader &loader() { return *_loader; }
    const QList<core::Product> &products() const { return _products; }
    const QString &shopId() const { return _source.shopId(); }
    data::DashboardSource &source() { return _source; }
    const Services &services() const { return _services; }
    // The shop's base currency, of every figure.
    const QString &currency() const;

    // The live refresh's wait after the last change of the orders, on the screen's clock.
    static constexpr qint64 kRefreshMs = 800;
    void setRefreshDelayMs(int ms) { _refreshDelayMs = ms; }
    int statsLoads() const { return _statsLoads; }

    // Every bill of the period to the workbook; `progress` gets the texts to show.
    QCoro::Task<> exportAllExcel(QList<core::Expense> expenses, bool showProfit,
            std::function<void(const QString &)> progress);
    bool canExport() const { return _excel != nullptr; }
    // The rollup emptied, downloaded again with today's costs, then a full load.
    QCoro::Task<> manualRollup(std::function<void(const QString &)> progress);

Q_SIGNALS:
    void changed();

private:
    void startLoad();
    void readOrders();
    void readLists();

    Services _services;
    data::DashboardSource &_source;
    data::LocalStats &_stats;
    base::Prefs &_prefs;
    base::Clock &_clock;
    docs::ExcelService *_excel;
    QList<core::Product> _products;
    std::unique_ptr<data::DashboardLoader> _loader;

    bool _open = false;
    QString _preset = QStringLiteral("Today");
    std::optional<core::DayRange> _range;
    std::optional<QString> _branchId;
    DashboardShopInfo _shop;
    QList<core::ProfitShare> _shares;
    QList<core::TableZone> _zones;
    QList<core::Order> _orders;
    QList<core::Expense> _expenses;
    base::Money _outstanding;
    std::vector<data::BranchEntry> _branches;
    qint64 _refreshDelayMs = kRefreshMs;
    quint64 _refresh = 0; // the reload due after a change of the orders, on the clock
    QMetaObject::Connection _watch;
    int _statsLoads = 0;
};

} // namespace ui
