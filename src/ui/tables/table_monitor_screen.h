#pragma once

// The table monitor: every spot of every zone as a card with its open rounds, its seat clock
// and its charges, the other places (bills of tables that match no spot), and the detail
// sheet of one table. Each spot card holds its own live query of the table's rounds; cards
// are built only as they scroll into view and dropped with their query when they scroll far
// out, so a floor of hundreds of spots holds a handful of queries. Closes by handing a
// TableMonitorResult back (finished). Keys: tableMonitor, table-monitor-back,
// table-chip-all, table-chip-<zone id>, table-zone-<zone id>, table-other-places,
// table-card-<key>, table-start-<key>, table-pill-<key>, table-amount-<key>,
// table-charge-<key>, table-clock-<key>. UI thread.

#include "ui/tables/table_monitor_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QScrollArea;
class QVBoxLayout;

namespace ui {

class SpotCell;
class TableDetailSheet;

class TableMonitorScreen : public QWidget
{
    Q_OBJECT

public:
    TableMonitorScreen(TablesServices services, QString shopId, QString unitLabel,
            QStringList tableNumbers, QList<core::TableZone> zones,
            QList<core::Product> addOnProducts, KindOf kindOf, SaveRound saveRound,
            base::Clock &clock, QWidget *parent = nullptr);
    ~TableMonitorScreen() override;

    TableMonitorModel &model() { return *_model; }
    // Opens the detail sheet of a table over the monitor.
    TableDetailSheet *openTableDetail(const QString &tableName);
    // Spot cards built now (each holds one live query).
    int builtCardCount() const;

Q_SIGNALS:
    void finished(const ui::TableMonitorResult &result);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildChips();
    void rebuildOthers();
    void refreshCards();
    void scheduleCells();
    void updateCells();
    int columns() const;
    void onFinished(const TableMonitorResult &result);

    TableMonitorModel *_model;
    QVBoxLayout *_chipHost;
    QWidget *_chips = nullptr;
    QScrollArea *_scroll;
    QVBoxLayout *_othersHost;
    QWidget *_others = nullptr;
    QVBoxLayout *_zonesHost;
    QWidget *_zonesBox = nullptr;
    QList<QPointer<SpotCell>> _cells;
    int _columns = 0;
    bool _cellsPending = false;
};

} // namespace ui
