#pragma once

// Sales by cashier over a chosen period, from this device's store only: the period strip,
// then a headline with the period's total and one card per cashier (rank badge, name, bills
// and average, sales and share, a bar, discount and void pills, the three best sellers).
// Both lists are read again on every rebuild, so choosing a period shows it at once.
// Keys: "staffSalesEmpty", "staffSalesHeadline", "staffSalesTotal", "staffSalesCounts",
// "staffSalesNote", cards "staffCard<i>" with "staffName", "staffBills", "staffSales",
// "staffShare", "staffBar", "staffDiscount", "staffVoided", "staffBest". Event-loop thread.

#include <QWidget>

namespace base {
class Clock;
}
namespace data {
class PosRepository;
}

class QVBoxLayout;

namespace ui {

class ReportRangeBar;

class StaffSalesScreen : public QWidget
{
public:
    // Amounts are in `currency`, the shop's base currency.
    StaffSalesScreen(data::PosRepository &repo, QString currency, base::Clock &clock,
            QWidget *parent = nullptr);

    void rebuild();

private:
    data::PosRepository &_repo;
    QString _currency;
    ReportRangeBar *_rangeBar;
    QWidget *_body = nullptr;
    QVBoxLayout *_outer;
};

} // namespace ui
