#pragma once

// What the local-data screen shows and does for one shop: the shop's bills, the bills and
// days the on-device rollup holds, the switch for reading local data, and the filling,
// stopping and clearing of the rollup. A fill runs without cost maps and is polled for a stop
// before each page; while it runs nothing else starts. Borrows the rollup and the order
// cache, which must outlive it. Event-loop thread.

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <optional>

namespace data {
class LocalStats;
class OrderCache;
} // namespace data

namespace ui {

class LocalDataModel : public QObject
{
    Q_OBJECT
public:
    // Figures are read in `currency`, the shop's base currency.
    LocalDataModel(data::LocalStats &stats, data::OrderCache &cache, QString shopId,
            QString currency, QObject *parent = nullptr);

    QCoro::Task<> refresh();
    // Counts the shop's bills; emits cloudCountFailed when the count gives none.
    QCoro::Task<> checkCloud();
    // Fills the rollup; counts the shop's bills first when they are not counted yet.
    QCoro::Task<> download();
    void stop();
    void toggle(bool on);
    // Empties the rollup (the caller has asked); the switch and the orders stay.
    QCoro::Task<> clear();

    int days() const { return _days; }
    qint64 shopBills() const { return _shopBills; }
    qint64 rollupBills() const { return _rollupBills; }
    bool useLocal() const { return _useLocal; }
    bool isBusy() const { return _busy; }
    bool isDownloading() const { return _downloading; }
    bool stopRequested() const { return _stop; }
    int done() const { return _done; }
    qint64 total() const { return _total; }

    QString shopBillsText() const;
    QString rollupBillsText() const;
    QString daysText() const;
    QString progressText() const;
    // done / total within 0..1; none while the total is not known.
    std::optional<double> progress() const;

Q_SIGNALS:
    void changed();
    void cloudCountFailed();
    void switched(bool on);

private:
    void setBusy(bool busy);

    data::LocalStats &_stats;
    data::OrderCache &_cache;
    QString _shopId;
    QString _currency;
    int _days = 0;
    qint64 _shopBills = -1;
    qint64 _rollupBills = 0;
    bool _useLocal = false;
    bool _busy = false;
    bool _downloading = false;
    int _done = 0;
    qint64 _total = 0;
    bool _stop = false;
};

} // namespace ui
