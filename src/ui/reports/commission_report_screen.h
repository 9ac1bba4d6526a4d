#pragma once

// The car-wash workers' commissions over a period: a strip with the period, then, live from
// the shop's orders of the period (newest first, at most 3000), a warning when the limit was
// reached, the totals and one card per worker, largest commission first. The first period
// runs from today's midnight to the moment the screen opened; the calendar action picks
// whole days from 1 January 2023 to a day ahead. Keys: "commissionPick", "commissionRange",
// "commissionError", "commissionLoading", "commissionEmpty", "commissionWarning",
// "commissionBills", "commissionTotal", cards "commissionWorker<i>" with "workerName",
// "workerLine", "workerCommission". Event-loop thread.

#include "core/docstore/watch/snapshot_listener.h"
#include "core/reports/commission_report.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

namespace base {
class Clock;
}
namespace core {
class FirebaseFirestore;
class QueryWatch;
} // namespace core

class QStackedLayout;
class QVBoxLayout;

namespace ui {

namespace kit {
class LaoLabel;
}

class CommissionReportScreen : public QWidget
{
public:
    // Amounts are in `currency`, the shop's base currency.
    CommissionReportScreen(const QString &shopId, QString currency, core::FirebaseFirestore &docs,
            base::Clock &clock, QWidget *parent = nullptr);
    ~CommissionReportScreen() override;

    void setRange(const QDateTime &start, const QDateTime &end);
    const QDateTime &rangeStart() const { return _start; }
    const QDateTime &rangeEnd() const { return _end; }

private:
    void pickRange();
    void watch();
    void showReport(const core::CommissionReport &report);
    void showError(const QString &text);

    QString _shopId;
    QString _currency;
    core::FirebaseFirestore &_docs;
    base::Clock &_clock;
    QDateTime _start;
    QDateTime _end;
    std::shared_ptr<core::QueryWatch> _watch;
    core::SnapshotListener _listener;
    kit::LaoLabel *_rangeText;
    QVBoxLayout *_outer;
    QWidget *_body = nullptr;
};

} // namespace ui
