#pragma once

// The sales dashboard's custom period: the date-range picker from 1 January 2020 to
// 1 January 2030, started at the chosen days; `picked` runs only when the user confirms (the
// dashboard then takes the days as its "Custom" period and loads it). Event-loop thread.

#include "core/reports/dashboard_period.h"

#include <functional>

class QWidget;

namespace ui {

void pickDashboardRange(
        QWidget *context, const core::DayRange &current, std::function<void(core::DayRange)> picked);

} // namespace ui
