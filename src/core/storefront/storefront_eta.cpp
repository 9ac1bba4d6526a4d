/*
 * Turns the moment of an order and a range of days into Lao dates and texts, and tells when an
 * open order's window has begun or passed. Lao time is made by adding seven hours and reading the
 * result as UTC, so laoDateTime gives values fit only for reading the date and hour; etaDates
 * takes the seven hours off again to return real instants. etaRangeText expects such instants, and
 * etaPreviewText chains the two. Stored numbers pass through replyWhole and etaClampedInt, typed
 * ones through customEtaDays.
 */
#include "core/storefront/storefront_eta.h"

#include "base/json_reader.h"
#include "core/common/num_input.h"
#include "core/storefront/reply_fields.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace core {

namespace {

// The Lao calendar date-time of an instant: UTC plus 7 hours, read as UTC.
QDateTime laoDateTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms + kLaoOffsetMs, QTimeZone::utc());
}

// A plain cast of a stored number past the int range would give an unrelated value, so it stops at
// the nearest limit.
int etaClampedInt(qint64 v)
{
    return int(std::clamp<qint64>(v, INT32_MIN, INT32_MAX));
}

} // namespace

EtaRange etaDates(qint64 nowMs, int minDays, int maxDays, int cutoffHour)
{
    const QDateTime lao = laoDateTime(nowMs);
    // The Lao midnight as a real instant: 20:00 UTC on the 1st is 03:00 on the 2nd in Laos, so the
    // count starts at 17:00 UTC on the 1st.
    qint64 start = QDateTime(lao.date(), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() - kLaoOffsetMs;
    // The cutoff hour itself is already too late: with 14, an order at 14:00 counts from tomorrow
    // and one at 13:59 from today.
    if (cutoffHour > 0 && lao.time().hour() >= cutoffHour)
        start += kEtaDayMs;
    return {start + qint64(minDays) * kEtaDayMs, start + qint64(maxDays) * kEtaDayMs};
}

QString laoMonthName(int month)
{
    static const char *const names[] = {"ມັງກອນ", "ກຸມພາ", "ມີນາ", "ເມສາ", "ພຶດສະພາ", "ມິຖຸນາ",
                                        "ກໍລະກົດ", "ສິງຫາ", "ກັນຍາ", "ຕຸລາ", "ພະຈິກ", "ທັນວາ"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString etaRangeText(qint64 fromMs, qint64 toMs)
{
    const QDate from = laoDateTime(fromMs).date();
    const QDate to = laoDateTime(toMs).date();
    if (fromMs == toMs)
        return QStringLiteral("%1 %2").arg(to.day()).arg(laoMonthName(to.month()));
    if (from.year() == to.year() && from.month() == to.month())
        return QStringLiteral("%1–%2 %3").arg(from.day()).arg(to.day()).arg(laoMonthName(to.month()));
    return QStringLiteral("%1 %2 – %3 %4")
            .arg(from.day())
            .arg(laoMonthName(from.month()))
            .arg(to.day())
            .arg(laoMonthName(to.month()));
}

QString daysText(int minDays, int maxDays)
{
    if (minDays == maxDays)
        return QStringLiteral("%1 ມື້").arg(minDays);
    return QStringLiteral("%1–%2 ມື້").arg(minDays).arg(maxDays);
}

std::optional<EtaAlert> etaAlert(const base::Json &order, qint64 nowMs)
{
    const QString status = order.is_object() ? base::jAnyText(order, "status") : QString();
    if (status != QLatin1String("new") && status != QLatin1String("confirmed") && status != QLatin1String("packed"))
        return std::nullopt;
    // An order that is not an object has an empty status and has returned above, so this lookup
    // works on a map.
    const base::Json *eta = base::jFind(order, "eta");
    if (!eta || !eta->is_object())
        return std::nullopt;
    const auto fromMs = replyWhole(*eta, "fromMs");
    const auto toMs = replyWhole(*eta, "toMs");
    if (!fromMs || !toMs)
        return std::nullopt;
    // Tested before fromMs, because a time past the end of a window is past its start too and
    // would come out as Soon.
    if (nowMs >= *toMs)
        return EtaAlert::Late;
    if (nowMs >= *fromMs)
        return EtaAlert::Soon;
    return std::nullopt;
}

ShopEta ShopEta::fromConfig(const base::Json &config)
{
    ShopEta eta;
    if (!config.is_object())
        return eta;
    eta.on = base::jIsTrue(config, "etaOn");
    if (const auto v = replyWhole(config, "etaMin"))
        eta.minDays = etaClampedInt(*v);
    if (const auto v = replyWhole(config, "etaMax"))
        eta.maxDays = etaClampedInt(*v);
    if (const auto v = replyWhole(config, "etaCutoff"))
        eta.cutoffHour = etaClampedInt(*v);
    return eta;
}

std::optional<EtaDays> listingEtaOf(const base::Json &listing)
{
    const auto minDays = replyWhole(listing, "etaMin");
    const auto maxDays = replyWhole(listing, "etaMax");
    if (!minDays || !maxDays || *minDays < 1 || *maxDays < 1)
        return std::nullopt;
    return EtaDays{etaClampedInt(*minDays), etaClampedInt(*maxDays)};
}

QString etaCutoffLabel(int hour)
{
    if (hour == 0)
        return QStringLiteral("ບໍ່ມີ (ນັບຈາກມື້ສັ່ງສະເໝີ)");
    return QStringLiteral("ສັ່ງກ່ອນ %1:00").arg(hour);
}

int etaOfferedCutoff(int storedHour)
{
    // A stored 13 is not among the offered hours and gives 0.
    return std::find(kEtaCutoffHours.begin(), kEtaCutoffHours.end(), storedHour) != kEtaCutoffHours.end() ? storedHour
                                                                                                          : 0;
}

QString etaPreviewText(qint64 nowMs, int minDays, int maxDays, int cutoffHour)
{
    const EtaRange r = etaDates(nowMs, minDays, maxDays, cutoffHour);
    return QStringLiteral("ລູກຄ້າສັ່ງຕອນນີ້ ຈະເຫັນ: ໄດ້ຮັບປະມານ ") + etaRangeText(r.fromMs, r.toMs);
}

std::optional<EtaDays> customEtaDays(const QString &minText, const QString &maxText)
{
    const qint64 a = tryParseInt(minText).value_or(0);
    const qint64 b = tryParseInt(maxText).value_or(0);
    // Unreadable text has become 0 and fails here. The range also makes the casts to int below
    // lossless; "5" and "3" come out as 3 to 5.
    if (a < 1 || a > 90 || b < 1 || b > 90)
        return std::nullopt;
    return EtaDays{int(std::min(a, b)), int(std::max(a, b))};
}

} // namespace core
