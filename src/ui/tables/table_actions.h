#pragma once

// What the table detail sheet's actions do: settle (the table's bill handed to the counter
// once its rounds and clock are marked pulled in the store), the check bill (printed, nothing
// changed), moving the table to another spot and merging another spot into it. Each flow
// guards the monitor and the sheet across its waits; a flow whose monitor is gone stops.
// UI thread.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace ui {

class TableDetailSheet;
class TableMonitorModel;

// Connects the sheet's move, merge, check-bill and settle requests to the flows below.
void connectTableActions(TableMonitorModel &model, TableDetailSheet &sheet);

// The table's rounds and clock marked pulled in one write (core::TablePullMark); only then the
// sheet closes and the monitor hands back the merged lines with the seat charges first, the
// smallest queue number, the table name and the mark. On a failed write the error dialog
// shows and nothing is handed over.
QCoro::Task<> pullToCart(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet);
// Closes the sheet and prints the provisional bill on the receipt printer, in one copy.
QCoro::Task<> printCheckBill(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet);
// A spot from the picker, with the shop's pending amounts (one read, at most 300 orders; a
// failed read only loses them). None when dismissed, the monitor is gone, or `currentKey` was
// picked.
QCoro::Task<std::optional<QString>> pickTableNumber(
        QPointer<TableMonitorModel> model, QWidget *context, QString title, QString currentKey);
QCoro::Task<> moveTable(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet);
QCoro::Task<> mergeIntoTable(QPointer<TableMonitorModel> model, QPointer<TableDetailSheet> sheet);

} // namespace ui
