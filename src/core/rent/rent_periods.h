#pragma once

// Rent period keys and their Lao texts. A day key is "yyyy-MM-dd", a month key "yyyy-MM";
// both are zero-padded, so sorting keys as texts sorts them by time. Stateless; any thread.

#include "core/rent/tenant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// Exactly four digits, "-", two digits, "-", two digits; out-of-range parts carry over as in
// ordinary calendar arithmetic.
std::optional<QDate> parseDayKey(const QString &key);
// Exactly four digits, "-", two digits: the first day of that month.
std::optional<QDate> parseMonthKey(const QString &key);

// The Lao name of a month, 1 to 12 (clamped).
QString loMonth(int month);

// A day key as "dd/MM", a month key as "ມີນາ 2025", anything else unchanged.
QString periodLabel(const QString &key);

// "ມີນາ 2025", "07/03 (1 ມື້)", "ມັງກອນ 2025 – ມີນາ 2025 (3 ເດືອນ)": the first and last of the
// sorted keys, and their number unless it is a single month; "" for no keys.
QString periodsSummary(const Tenant &tenant, QStringList keys);

} // namespace core
