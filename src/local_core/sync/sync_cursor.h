#pragma once

#include <QString>

#include <optional>

namespace local_core {

// A position in a server record stream ordered by (update time, record id). The engine
// keeps cursors only as their text form, in the store's meta table.
struct SyncCursor
{
    QString updated;
    QString id;

    // `updated`, "|", `id`.
    QString text() const { return updated + QLatin1Char('|') + id; }

    // Null or empty text gives no cursor; otherwise the text splits at its last "|" (the
    // update time may hold bars itself); without one, the whole text is the update time.
    static std::optional<SyncCursor> parse(const std::optional<QString> &text);
};

} // namespace local_core
