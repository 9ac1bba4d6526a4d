#pragma once

// The slip printed when a shift closes, or again from the shift history: who opened and
// closed it and when, the cash drawer reconciled in the base currency and in every counted
// foreign currency, foreign cash taken but not counted, and the shift's sales and expenses.
// Drawn with the receipt kit and made strictly black and white. The thread that has the
// application object.

#include "core/render/picture.h"
#include "core/shift/shift.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

// `clock` gives the printing time at the foot.
Picture buildShiftReportPicture(const std::optional<QImage> &logo, const Shift &shift,
        const QString &shopName, bool is80mm, const base::Clock &clock);
QByteArray buildShiftReportPng(const std::optional<QImage> &logo, const Shift &shift,
        const QString &shopName, bool is80mm, const base::Clock &clock);

} // namespace core
