/*
 * Holds the rules behind the tax settings form as pure functions. Typed rate text goes through
 * parseRate for both the report and the save, so the two read it alike; results are returned to
 * the caller and nothing is stored here.
 */
#include "core/tax/tax_settings_form.h"

#include "core/common/num_input.h"

#include <QLocale>

#include <cmath>

namespace core::taxForm {

QString fmtRate(double rate)
{
    // The size limit keeps the cast to qint64 within range.
    if (rate == std::floor(rate) && std::abs(rate) < 1e15)
        return QString::number(qint64(rate));
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> parseRate(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    return tryParseDouble(t);
}

ReportRange vatPeriod(const QDateTime &now, int choice)
{
    const QDate today = now.date();
    // Stepping back from day 1 avoids short months: on 15 March 2024 choice 1 gives 1 February,
    // ending one millisecond before 1 March, labelled "02/2024".
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-choice);
    const QDateTime end = choice == 0 ? now : ReportRange::dayStart(first.addMonths(1)).addMSecs(-1);
    return ReportRange::custom(ReportRange::dayStart(first), end,
            QStringLiteral("%1/%2").arg(first.month(), 2, 10, QLatin1Char('0')).arg(first.year()));
}

ReportRange yearToDate(const QDateTime &now)
{
    const QDate first(now.date().year(), 1, 1);
    return ReportRange::custom(ReportRange::dayStart(first), now, QStringLiteral("ປີ ") + QString::number(first.year()));
}

TaxSettings withReportRate(const TaxSettings &t, const QString &rateText)
{
    const std::optional<double> typed = parseRate(rateText);
    if (typed && *typed > 0)
        return t.copyWith({.vatRate = *typed});
    return t;
}

Saved toSave(const TaxSettings &t, const QString &rateText, const QString &taxId)
{
    const std::optional<double> rate = parseRate(rateText);
    // Written as !(rate > 0) so that NaN is refused too.
    if (t.mode() == u"vat" && (!rate || !(*rate > 0) || *rate > 30))
        return {std::nullopt, QStringLiteral("ອັດຕາ VAT ຕ້ອງຢູ່ລະຫວ່າງ 1–30 %")};
    return {t.copyWith({.vatRate = rate.value_or(t.vatRate()), .taxId = taxId.trimmed()}), QString()};
}

} // namespace core::taxForm
