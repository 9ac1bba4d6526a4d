#pragma once

// The tax settings screen's rules without widgets: the rate as shown and as typed, the VAT
// report's period, the rate the report uses, and what a save stores or why it refuses.
// Stateless; event-loop thread (local time).

#include "core/common/report_range.h"
#include "core/tax/tax_settings.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace core {

namespace taxForm {

// A whole rate without decimals ("10"), any other in its shortest form ("7.5").
QString fmtRate(double rate);
// The typed rate, trimmed, "," read as "."; none when it does not parse.
std::optional<double> parseRate(const QString &text);
// This month (choice 0, to now) or the month before (1, to its last instant), labelled "MM/yyyy".
ReportRange vatPeriod(const QDateTime &now, int choice);
// 1 January to the end of today, labelled "ປີ " + year.
ReportRange yearToDate(const QDateTime &now);
// The typed rate when above 0, else the stored one.
TaxSettings withReportRate(const TaxSettings &t, const QString &rateText);

struct Saved
{
    std::optional<TaxSettings> settings; // none: refused
    QString refusal;
};
// What a save stores: in VAT mode a rate outside (0, 30] is refused; elsewhere an unparsable
// rate keeps the stored one. The taxpayer number trimmed.
Saved toSave(const TaxSettings &t, const QString &rateText, const QString &taxId);

} // namespace taxForm

} // namespace core
