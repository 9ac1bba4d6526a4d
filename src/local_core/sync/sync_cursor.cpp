/*
 * Turns stored cursor text back into its two parts.
 */
#include "local_core/sync/sync_cursor.h"

namespace local_core {

std::optional<SyncCursor> SyncCursor::parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The id must hold no bar: "a|b|7" gives "a|b" and "7".
    const qsizetype bar = text->lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return SyncCursor{*text, QString()};
    return SyncCursor{text->left(bar), text->mid(bar + 1)};
}

} // namespace local_core
