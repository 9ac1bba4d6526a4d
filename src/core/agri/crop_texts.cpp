/*
 * Builds the display strings of the crop-buying screens and reads back what is typed there.
 * Figures pass through cropNumber, so they share one format, and the unit is appended afterwards
 * from either a bucket or a currency code. Typed text goes the other way through cropInput, whose
 * result cropCanAdd can judge. Amounts come from CropFigures, CropBuckets or CropEntry; only
 * cropPreview multiplies weight by price itself.
 */
#include "core/agri/crop_texts.h"

#include "core/common/num_input.h"

#include <QDateTime>

namespace core {

QString cropNumber(double value)
{
    const QString text = base::formatNumber(value, u"#,###.##");
    // The pattern forces no digit, so a value that rounds away may leave nothing or a lone minus
    // sign; both are shown as "0".
    return text.isEmpty() || text == QLatin1String("-") ? QStringLiteral("0") : text;
}

double cropInput(const QString &text)
{
    // "1,250.5" reads as 1250.5. Unreadable text becomes 0, which cropCanAdd then refuses.
    return tryParseDouble(stripThousands(text)).value_or(0.0);
}

QString cropUnit(CropBucket bucket)
{
    return isBahtBucket(bucket) ? QStringLiteral("ບາດ") : QStringLiteral("₭");
}

QString cropUnitOf(const QString &ccy)
{
    // Any code other than "THB" shows as kip, the same rule by which cropBucketOf picks the
    // bucket, so unit and bucket agree.
    return ccy == QLatin1String("THB") ? QStringLiteral("ບາດ") : QStringLiteral("₭");
}

QString cropBucketLabel(CropBucket bucket)
{
    switch (bucket) {
    case CropBucket::CashKip:
        return QStringLiteral("💵 ສົດ ກີບ");
    case CropBucket::CashBaht:
        return QStringLiteral("💵 ສົດ ບາດ");
    case CropBucket::TransferKip:
        return QStringLiteral("🏦 ໂອນ ກີບ");
    case CropBucket::TransferBaht:
        // Leaves the switch for the final return, which also serves a value outside the enum.
        break;
    }
    return QStringLiteral("🏦 ໂອນ ບາດ");
}

QString cropRemainingText(const CropFigures &figures, CropBucket bucket)
{
    return cropNumber(figures.remaining.at(bucket).toDouble()) + QLatin1Char(' ') + cropUnit(bucket);
}

QString cropEntrySubtitle(const CropEntry &entry)
{
    return cropNumber(entry.weightKg) + QStringLiteral(" kg × ")
            + cropNumber(entry.pricePerKg.perUnit()) + QStringLiteral(" · ")
            + (entry.method == QLatin1String("transfer") ? QStringLiteral("🏦 ໂອນ")
                                                         : QStringLiteral("💵 ສົດ"));
}

QString cropEntryAmount(const CropEntry &entry)
{
    return cropNumber(entry.amount.toDouble()) + QLatin1Char(' ') + cropUnitOf(entry.ccy);
}

QString cropPreview(double weightKg, UnitCost pricePerKg, const QString &ccy)
{
    // Not rounded to the whole unit: 12.5 kg at 1,000.5 previews as 12,506.25, while the stored
    // entry holds 12,506.
    return QStringLiteral("ຈຳນວນເງິນ = ") + cropNumber(weightKg * pricePerKg.perUnit())
            + QLatin1Char(' ') + cropUnitOf(ccy);
}

bool cropCanAdd(double weightKg, UnitCost pricePerKg)
{
    // NaN fails this comparison too, so it cannot be added.
    return weightKg > 0 && pricePerKg.isPositive();
}

std::optional<QString> cropEntryName(const QString &chip, const QString &typed)
{
    // Typed text counts only while the custom chip is chosen; blanks alone trim to empty and give
    // no name.
    const QString name = chip == kCropCustom ? typed.trimmed() : chip;
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QStringList cropWeightLines(const CropFigures &figures)
{
    QStringList out;
    for (const auto &[name, kg] : figures.weightBy)
        out << QStringLiteral("• ") + name + QStringLiteral(": ") + cropNumber(kg) + QStringLiteral(" kg");
    return out;
}

QString cropTwoLines(const CropBuckets &amounts)
{
    auto line = [&](const char *label, CropBucket kip, CropBucket baht) {
        QString s = QString::fromUtf8(label) + cropNumber(amounts.at(kip).toDouble()) + QStringLiteral(" ₭");
        // Tests for not equal to 0 rather than above it, so an overdrawn baht bucket still shows
        // its negative figure.
        if (amounts.at(baht).units() != 0)
            s += QStringLiteral(" · ") + cropNumber(amounts.at(baht).toDouble()) + QStringLiteral(" ບາດ");
        return s;
    };
    return line("ສົດ: ", CropBucket::CashKip, CropBucket::CashBaht) + QLatin1Char('\n')
            + line("ໂອນ: ", CropBucket::TransferKip, CropBucket::TransferBaht);
}

QString cropClosedAt(const CropSession &session)
{
    // A missing time is stored as 0, which would otherwise print as a date in 1970. Real times are
    // shown in local time.
    if (session.closeTimeMs < 1)
        return QStringLiteral("-");
    return QDateTime::fromMSecsSinceEpoch(session.closeTimeMs).toString(QStringLiteral("dd/MM/yy HH:mm"));
}

QString cropHistoryPaid(const CropFigures &figures)
{
    return QStringLiteral("💸 ຈ່າຍ: ສົດ ") + cropNumber(figures.paid.at(CropBucket::CashKip).toDouble())
            + QStringLiteral(" ₭ · ໂອນ ") + cropNumber(figures.paid.at(CropBucket::TransferKip).toDouble()) + QStringLiteral(" ₭");
}

QString cropHistoryRemaining(const CropFigures &figures)
{
    return QStringLiteral("💰 ເຫຼືອ: ສົດ ") + cropNumber(figures.remaining.at(CropBucket::CashKip).toDouble())
            + QStringLiteral(" ₭ · ໂອນ ") + cropNumber(figures.remaining.at(CropBucket::TransferKip).toDouble())
            + QStringLiteral(" ₭");
}

} // namespace core
