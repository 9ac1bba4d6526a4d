#pragma once

// A flash sale: one product at a lower price for a window of time, kept as `flash` in the
// product's listing (null: none). The storefront's server applies it to web orders; here are
// the record, its checks, its state by the clock and the windows the editor offers.

#include "base/json.h"

#include <QString>

#include <optional>

namespace core {

struct FlashSale
{
    qint64 price = 0;   // base currency; above 0 and below the product's normal price
    qint64 startMs = 0;
    qint64 endMs = 0;   // after startMs, at most kFlashMaxMs after it

    static constexpr qint64 kFlashMaxMs = 31LL * 24 * 3600 * 1000;

    // None for null or anything but a map; a missing number reads as 0.
    static std::optional<FlashSale> fromJson(const base::Json &value);
    base::Json toJson() const;

    friend bool operator==(const FlashSale &, const FlashSale &) = default;
};

// The first problem of a flash sale, in this order: the price (not above 0, or not below
// `normalPrice`), the end not after the start, a window longer than 31 days; none when there
// is no sale or nothing is wrong. A start in the past is allowed.
std::optional<QString> validateFlash(
        const std::optional<FlashSale> &sale, qint64 normalPrice, const QString &currency);

enum class FlashState { NotStarted, Running, Ended };
FlashState flashState(const FlashSale &sale, qint64 nowMs);
// "ຍັງບໍ່ເລີ່ມ", "⚡ ກຳລັງແລ່ນ", "ຈົບແລ້ວ".
QString flashStateText(FlashState state);
// The editor's switch title: "⚡ Flash Sale ", then "· " and the state while a sale exists.
QString flashTitle(const std::optional<FlashSale> &sale, qint64 nowMs);

// The windows of the three preset chips, on the device's local clock.
enum class FlashPreset { NowTwoHours, Tonight, AllDay };
QString flashPresetLabel(FlashPreset preset);
// Now to 2 hours later; today 20:00 to 22:00 (even when that has passed); today 00:01 to
// 23:59.
std::pair<qint64, qint64> flashPresetWindow(FlashPreset preset, qint64 nowMs);

// What a change in the editor produces: the given price, else the price field's text as a
// whole number (grouping commas dropped), else 0; the given start, else the current sale's,
// else now; the given end, else the current sale's, else now + 2 hours.
struct FlashChange
{
    std::optional<qint64> price;
    std::optional<qint64> startMs;
    std::optional<qint64> endMs;
};
FlashSale flashEmit(const std::optional<FlashSale> &current, const QString &priceText, const FlashChange &change,
                    qint64 nowMs);

} // namespace core
