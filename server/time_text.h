#pragma once

// The record API's text form of an instant, "2025-01-01 10:00:00.123Z" (UTC, milliseconds).
// Records carry `created` and `updated` in this form and clients send it back as a cursor, so
// its text order must equal its time order: fixed width, zero-padded, years 0000 to 9999.

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

namespace server {

std::string formatRecordTime(qint64 epochMs);
std::optional<qint64> parseRecordTime(std::string_view text);

} // namespace server
