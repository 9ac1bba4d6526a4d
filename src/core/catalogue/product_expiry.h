#pragma once

// Expiry dates of products, stored as ISO text ("2025-03-01", or with a time). Never fails:
// text that is no date counts as no expiry.

#include "core/common/date_time.h"

#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

std::optional<DateTime> parseExpiry(const QString &text);

// Whole days from today (local) to the expiry date, times of day dropped: 0 on the day,
// negative once past; none without a readable date.
std::optional<qint64> daysUntilExpiry(const QString &text, const base::Clock &clock);

} // namespace core
