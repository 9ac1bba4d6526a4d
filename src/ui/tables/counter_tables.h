#pragma once

// The counter's side of a restaurant's tables: opening the table monitor and taking back what
// it returns (a table to take orders for, or a table's bill pulled into the cart), saving the
// cart's lines as a new round of a table with its kitchen ticket, sending the cart to a table,
// and picking a spot with the tables' pending totals.
//
// Invariants:
//  1. A pulled bill merges into the cart and its quantities count as already sent to the
//     kitchen, so only lines added after the pull reach the kitchen when the bill is paid.
//  2. A round saved here is this device's own: its id is known to the counter's watches before
//     it is written, so it is not printed again as another device's order, and the alarm is
//     skipped only for rounds sent for a table chosen in the monitor.
//  3. A send that fails keeps the cart's lines. A cart holding a pulled bill sent to a table
//     takes the pulled rounds and clock off the table in the same write as its round.
//  4. A pulled bill the cart lets go of (cleared) goes back to its table; bills an earlier run
//     of the program left pulled go back when this is made.
// Owned by the counter screen; event-loop thread.

#include "core/sale/cart_item.h"
#include "core/shift/shift.h"
#include "core/staff/shop_user.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/tables/table_monitor_model.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ui {

class CounterModel;
class CounterSettings;
class CounterWatches;

// The spots of a table-number text: "1-5, 8, VIP" gives 1 to 5, 8 and VIP; a range written
// backwards or wider than 500 stays one text; nothing gives "1" to "40".
QStringList parseTableNumbers(const QString &text);

class CounterTables : public QObject
{
    Q_OBJECT
public:
    CounterTables(QWidget *screen, CounterModel &counter, CounterSettings &settings,
            CounterServices services, core::ShopUser user, QObject *parent = nullptr);

    // The open shift (its branch goes on the rounds); none by default.
    void setShiftSource(std::function<std::optional<core::Shift>()> source)
    {
        _shift = std::move(source);
    }
    // The watches that must know this device's rounds; none without a runtime.
    void setWatches(CounterWatches *watches);
    // The kitchen tickets of a saved round; by default the counter's kitchen printing.
    void setKitchenPrinter(std::function<QCoro::Task<>(base::Json order)> print)
    {
        _printKitchen = std::move(print);
    }

    // Pushes the table monitor; its result is applied when it closes.
    void openTables();
    // What the monitor handed back: a table to take orders for, or a pulled bill.
    void applyResult(const ui::TableMonitorResult &result);
    // Saves the lines as a new round of the table and gives its id; the kitchen ticket is
    // printed afterwards when the print routes say so, without being waited for.
    QCoro::Task<QString> saveTableRound(QString tableName, QList<core::CartItem> lines,
            bool skipAlarm, core::TablePullMarks replaces = {});
    // Sends the whole cart to a table (the one it is taken for, else a picked spot).
    QCoro::Task<> sendToTable(std::function<void()> onDone = {});
    // A spot from the picker with the tables' pending totals; none when dismissed.
    QCoro::Task<std::optional<QString>> pickTable();
    // A table name without its first "Table ", as the shop's zones show it.
    QString tableText(const QString &tableName) const;

Q_SIGNALS:
    // A round this counter saved (after its kitchen ticket was started).
    void roundSaved(const QString &id);

private:
    void onMonitorFinished(const ui::TableMonitorResult &result);
    void givePullsBack(const core::TablePullMarks &pulls);
    QCoro::Task<> printKitchenLater(QString id);

    QPointer<QWidget> _screen;
    CounterModel &_counter;
    CounterSettings &_settings;
    CounterServices _services;
    core::ShopUser _user;
    QString _shopId;
    QPointer<CounterWatches> _watches;
    std::function<std::optional<core::Shift>()> _shift;
    std::function<QCoro::Task<>(base::Json order)> _printKitchen;
};

} // namespace ui
