#pragma once

// The sales dashboard's figures of the chosen period, loaded in the background: first the
// rollup's figures with the live count (fast), then the rollup brought up to date, the detail
// of every sale of the period per branch and the comparison period's figures. Each load
// carries the key of its period ("startMs-endMs"); a result is installed only while its key
// is still the current one and the screen is shown, so figures of a period the user has left
// never replace the new period's. Every failure is silent: the figures already there stay.
// One per screen; borrows the rollup and the live count. Event-loop thread.

#include "base/money.h"
#include "core/catalogue/product.h"
#include "core/money/ccy_split.h"
#include "core/reports/cost_maps.h"
#include "core/reports/dashboard_detail.h"
#include "core/reports/dashboard_period.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {
class FirebaseFirestore;
}

namespace data {

class LocalStats;
class OrderStats;
struct RollupRange;

// The first figures: the rollup's members with the live count's sales and bills, money in
// the shop's currency. Without either source sales and bills are none and days 0.
struct DashboardStats
{
    std::optional<base::Money> sales;
    std::optional<qint64> bills;
    base::Money cogs;
    base::Money cash;
    base::Money transfer;
    core::CcySplit ccy; // the baht-priced part
    int days = 0;
};

class DashboardLoader : public QObject
{
    Q_OBJECT
public:
    // An order whose date does not read is dated at the time of reading, from `clock`.
    DashboardLoader(core::FirebaseFirestore &docs, LocalStats &stats, OrderStats &count, QString shopId,
            QList<core::Product> products, const base::Clock &clock, QObject *parent = nullptr);

    // Whether the screen is shown: nothing is installed while it is not.
    void setShown(bool shown) { _shown = shown; }
    // The chosen period: its preset key and days (none: today).
    void setPeriod(QString preset, std::optional<core::DayRange> range, QDateTime now);

    // Starts a load of the period: the first figures are awaited, the rest is started.
    QCoro::Task<> loadStats(QString currency);
    QCoro::Task<> localDeltaSync(QString currency);
    QCoro::Task<> loadDetail(qint64 startMs, qint64 endMs, QString key, QString currency);
    QCoro::Task<> loadPrev(qint64 startMs, qint64 endMs, QString key, QString currency);

    core::CostMap costMap() const { return core::costMapOf(_products); }
    core::CostMap costForeignMap() const { return core::costForeignMapOf(_products); }

    const QString &loadKey() const { return _loadKey; }
    const std::optional<DashboardStats> &stats() const { return _stats; }
    const QString &detailKey() const { return _detailKey; }
    std::optional<core::DetailFigures> detailFor(const std::optional<QString> &branchId) const;
    std::optional<core::dashboard::PrevFigures> prevFor(const std::optional<QString> &branchId) const;
    bool isDeltaBusy() const { return _deltaBusy; }

Q_SIGNALS:
    void changed();

private:
    std::pair<qint64, qint64> rangeMs() const;

    core::FirebaseFirestore &_docs;
    LocalStats &_rollup;
    OrderStats &_count;
    QString _shopId;
    QList<core::Product> _products;
    const base::Clock &_clock;
    bool _shown = true;
    QString _preset = QStringLiteral("Today");
    std::optional<core::DayRange> _range;
    QDateTime _now;

    QString _loadKey;
    std::optional<DashboardStats> _stats;
    std::optional<core::DetailByBranch> _detailByBranch;
    QString _detailKey;
    std::optional<core::dashboard::PrevByBranch> _prevByBranch;
    QString _prevKey;
    bool _deltaBusy = false;
};

} // namespace data
