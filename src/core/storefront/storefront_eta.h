#pragma once

// Delivery windows of the web storefront: a window of whole days (min, max) turned into Lao
// dates, the Lao texts of windows and day counts, and the warning for an open online order
// whose window has begun or passed. Every date here is read on Lao time, a fixed UTC+7 with no
// daylight saving, whatever zone the device is set to, so a preview here says what the
// storefront tells its buyers. Pure functions.

#include "base/json.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace core {

// A day window (min, max), 1 <= min <= max <= 90 as the editors make them.
using EtaDays = std::pair<int, int>;

inline constexpr qint64 kEtaDayMs = 86400000;
inline constexpr qint64 kLaoOffsetMs = 7LL * 3600 * 1000;

inline constexpr std::array<EtaDays, 6> kShopEtaPresets{{{1, 2}, {1, 3}, {2, 4}, {3, 5}, {5, 7}, {7, 14}}};
inline constexpr std::array<EtaDays, 5> kListingEtaPresets{{{3, 5}, {7, 10}, {7, 14}, {14, 21}, {15, 30}}};
// The cutoff hours offered; 0 is "no cutoff".
inline constexpr std::array<int, 7> kEtaCutoffHours{0, 12, 14, 15, 16, 17, 18};

// The first and last day of a window, both Lao midnights in epoch ms (toMs is the start of
// the last day).
struct EtaRange
{
    qint64 fromMs = 0;
    qint64 toMs = 0;

    friend bool operator==(const EtaRange &, const EtaRange &) = default;
};

// Counted from today's Lao midnight, or tomorrow's when `cutoffHour` > 0 and the Lao hour now
// is at or past it.
EtaRange etaDates(qint64 nowMs, int minDays, int maxDays, int cutoffHour);

// "25 ກັນຍາ" (one instant), "23–25 ກັນຍາ" (one month of one year), else "30 ທັນວາ – 2 ມັງກອນ".
QString etaRangeText(qint64 fromMs, qint64 toMs);
// "7 ມື້", "2–4 ມື້".
QString daysText(int minDays, int maxDays);
// "ມັງກອນ" for 1 … "ທັນວາ" for 12.
QString laoMonthName(int month);

enum class EtaAlert { Soon, Late };
// For an online order map: none unless its "status" is "new", "confirmed" or "packed" and its
// "eta" holds numbers "fromMs" and "toMs"; Late from toMs on, Soon from fromMs on.
std::optional<EtaAlert> etaAlert(const base::Json &order, qint64 nowMs);

// The shop's window as `config/storefront` stores it: "etaOn" (only true counts), "etaMin"
// (1), "etaMax" (3), "etaCutoff" (0), numbers truncated, anything else read as missing.
struct ShopEta
{
    bool on = false;
    int minDays = 1;
    int maxDays = 3;
    int cutoffHour = 0;

    static ShopEta fromConfig(const base::Json &config);
};

// A product's own window from its listing: none (it follows the shop) when "etaMin" or
// "etaMax" is missing or below 1.
std::optional<EtaDays> listingEtaOf(const base::Json &listing);

// The cutoff dropdown's entry for an hour: "ບໍ່ມີ (ນັບຈາກມື້ສັ່ງສະເໝີ)" for 0, else
// "ສັ່ງກ່ອນ 14:00".
QString etaCutoffLabel(int hour);
// The hour the dropdown shows for a stored cutoff: itself when offered, else 0.
int etaOfferedCutoff(int storedHour);

// What a buyer ordering at `nowMs` would see: "ລູກຄ້າສັ່ງຕອນນີ້ ຈະເຫັນ: ໄດ້ຮັບປະມານ " + range.
QString etaPreviewText(qint64 nowMs, int minDays, int maxDays, int cutoffHour);

// The custom-days entry: both fields read as whole numbers (commas ignored, empty or
// unreadable is 0); either outside 1–90 gives none (the dialog shows "ໃສ່ 1 – 90 ມື້" and
// stays open); otherwise the pair in order.
std::optional<EtaDays> customEtaDays(const QString &minText, const QString &maxText);
inline const QString kEtaCustomDaysRefusal = QStringLiteral("ໃສ່ 1 – 90 ມື້");

} // namespace core
