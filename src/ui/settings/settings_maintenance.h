#pragma once

// The settings screen's two order maintenance tools and the one flow they share: while no shop
// is current nothing happens; otherwise a confirmation ("ຍົກເລີກ" or a tap outside ends it), a
// progress dialog a tap outside does not close (a spinner and a line that follows the
// operation's progress), the operation, then the progress dialog closed once and the result
// shown for 6 seconds while the screen is still there, or the error dialog "ເກີດຂໍ້ຜິດພາດ".
// Keys: settingsProgress, settingsProgressText. Event-loop thread.

#include "data/orders/order_maintenance.h"
#include "ui/settings/settings_rows.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace ui {

using OrderMaintenanceOp = std::function<QCoro::Task<data::OrderFixCounts>(QString shopId, data::OrderFixProgress)>;

struct OrderMaintenanceTexts
{
    QString icon;
    QString title;
    QString message; // two lines
    QString confirm;
};

// For SettingsTool::RepairOrders and SettingsTool::StripImages.
OrderMaintenanceTexts maintenanceTexts(SettingsTool tool);
// The progress line after the operation looked at `scanned` orders and changed `changed`.
QString maintenanceProgress(SettingsTool tool, int scanned, int changed);
// The message shown when the operation returned `counts`.
QString maintenanceResult(SettingsTool tool, const data::OrderFixCounts &counts);

// Runs the flow of `tool` over `op` for the current shop `shopId` (none when empty); `screen`
// is the settings screen.
QCoro::Task<> runOrderMaintenance(
        QPointer<QWidget> screen, QString shopId, SettingsTool tool, OrderMaintenanceOp op);

} // namespace ui
