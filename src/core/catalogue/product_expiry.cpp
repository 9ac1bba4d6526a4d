/*
 * Reads a product's stored expiry text and counts the days left. daysUntilExpiry builds on
 * parseExpiry, so blank text gives none in both.
 */
#include "core/catalogue/product_expiry.h"

#include "base/clock.h"

namespace core {

std::optional<DateTime> parseExpiry(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return DateTime::parseIso(trimmed);
}

std::optional<qint64> daysUntilExpiry(const QString &text, const base::Clock &clock)
{
    const auto expiry = parseExpiry(text);
    if (!expiry)
        return std::nullopt;
    // Signed count: today 1 March with expiry 4 March gives 3.
    return clock.nowLocal().date().daysTo(expiry->date());
}

} // namespace core
