/*
 * Reads, checks and labels a timed price cut, and makes the windows and records the editor works
 * with. The current time comes in as an argument, so one moment can serve several calls. fromJson
 * takes the stored numbers without judging them; validateFlash decides whether they make a usable
 * sale. flashTitle gets its state from flashState, and flashEmit builds a record that still has to
 * be validated.
 */
#include "core/storefront/flash_sale.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/storefront/reply_fields.h"

#include <QDateTime>

namespace core {

namespace {

constexpr qint64 kFlashHourMs = 3600LL * 1000;

} // namespace

std::optional<FlashSale> FlashSale::fromJson(const base::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    // A map without usable numbers gives a sale of zeros, not none, and validateFlash then refuses
    // it for its price.
    return FlashSale{replyWhole(value, "price").value_or(0), replyWhole(value, "startMs").value_or(0),
                     replyWhole(value, "endMs").value_or(0)};
}

base::Json FlashSale::toJson() const
{
    return base::Json{{"price", price}, {"startMs", startMs}, {"endMs", endMs}};
}

std::optional<QString> validateFlash(
        const std::optional<FlashSale> &sale, qint64 normalPrice, const QString &currency)
{
    if (!sale)
        return std::nullopt;
    // Both bounds are strict: with a normal price of 50,000, 49,999 passes and 50,000 does not. A
    // normal price of 1 or less leaves no valid flash price.
    if (sale->price <= 0 || sale->price >= normalPrice)
        return QStringLiteral("ລາຄາ Flash ຕ້ອງຕ່ຳກວ່າລາຄາປົກກະຕິ (%1 %2)")
                .arg(base::formatInteger(normalPrice), ccyWord(currency));
    if (sale->startMs >= sale->endMs)
        return QStringLiteral("ເວລາຈົບ ຕ້ອງຫຼັງເວລາເລີ່ມ");
    // The end is known to be after the start here, so the difference is positive. Exactly 31 days
    // passes.
    if (sale->endMs - sale->startMs > FlashSale::kFlashMaxMs)
        return QStringLiteral("Flash sale ຍາວສຸດ 31 ມື້");
    return std::nullopt;
}

// The start belongs to the window and the end does not: for 1000 to 2000, 1000 and 1999 are
// Running and 2000 is Ended.
FlashState flashState(const FlashSale &sale, qint64 nowMs)
{
    if (nowMs < sale.startMs)
        return FlashState::NotStarted;
    if (nowMs < sale.endMs)
        return FlashState::Running;
    return FlashState::Ended;
}

QString flashStateText(FlashState state)
{
    switch (state) {
    case FlashState::NotStarted:
        return QStringLiteral("ຍັງບໍ່ເລີ່ມ");
    case FlashState::Running:
        return QStringLiteral("⚡ ກຳລັງແລ່ນ");
    case FlashState::Ended:
        break;
    }
    return QStringLiteral("ຈົບແລ້ວ");
}

QString flashTitle(const std::optional<FlashSale> &sale, qint64 nowMs)
{
    QString title = QStringLiteral("⚡ Flash Sale ");
    if (sale)
        title += QStringLiteral("· ") + flashStateText(flashState(*sale, nowMs));
    return title;
}

QString flashPresetLabel(FlashPreset preset)
{
    switch (preset) {
    case FlashPreset::NowTwoHours:
        return QStringLiteral("ດຽວນີ້ · 2 ຊົ່ວໂມງ");
    case FlashPreset::Tonight:
        return QStringLiteral("ຄືນນີ້ 20:00–22:00");
    case FlashPreset::AllDay:
        break;
    }
    return QStringLiteral("ມື້ນີ້ທັງມື້");
}

std::pair<qint64, qint64> flashPresetWindow(FlashPreset preset, qint64 nowMs)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    // Goes through the local calendar, so the hours are those of the day nowMs falls on in the
    // device's time zone.
    auto at = [&today](int hour, int minute) { return QDateTime(today, QTime(hour, minute)).toMSecsSinceEpoch(); };
    switch (preset) {
    case FlashPreset::NowTwoHours:
        return {nowMs, nowMs + 2 * kFlashHourMs};
    case FlashPreset::Tonight:
        return {at(20, 0), at(22, 0)};
    case FlashPreset::AllDay:
        break;
    }
    const qint64 start = at(0, 1);
    // From 00:01, 23 hours and 58 minutes lead to 23:59. The end is counted as time elapsed from
    // the start, not looked up on the clock.
    return {start, start + 23 * kFlashHourMs + 58 * 60 * 1000};
}

FlashSale flashEmit(const std::optional<FlashSale> &current, const QString &priceText, const FlashChange &change,
                    qint64 nowMs)
{
    FlashSale s;
    // The price falls back to the typed text and not to the current sale, so a change of times
    // also picks up what stands in the price field.
    s.price = change.price ? *change.price : tryParseInt(priceText).value_or(0);
    s.startMs = change.startMs ? *change.startMs : current ? current->startMs : nowMs;
    s.endMs = change.endMs ? *change.endMs : current ? current->endMs : nowMs + 2 * kFlashHourMs;
    return s;
}

} // namespace core
