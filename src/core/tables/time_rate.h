#pragma once

// The tariff of a timed seat (karaoke rooms, snooker tables) and of parking tickets: how an
// elapsed time becomes a fee, and the Lao texts that describe the tariff and a duration.
// Every amount is a whole number of the shop's base currency; every duration is counted in
// whole minutes, a started minute counting whole. Value type; any thread.

#include "base/json.h"

#include <QString>

#include <chrono>
#include <optional>

namespace core {

using Duration = std::chrono::milliseconds;

struct TimeRate
{
    qint64 perHour = 0; // the price of one hour
    qint64 firstHour = 0; // the first hour's price when it differs; 0: as perHour
    qint64 blockMin = 15; // time is billed in whole blocks of this many minutes (1..240)
    qint64 minMin = 0; // minimum billed minutes of a session (0..1440)
    qint64 graceMin = 0; // a session of at most this many minutes is free (0..1440)
    qint64 dayCap = 0; // the price of a full day, and the most the rest beyond days costs
    qint64 roundTo = 500; // the fee is rounded up to a multiple of this (1..100000)

    // None when the value is not a map or the map sets neither price. A field of the wrong
    // kind, negative or absent takes its default; the block, minimum, grace and rounding are
    // held to their ranges. Never throws.
    static std::optional<TimeRate> fromJson(const base::Json &value);
    base::Json toJson() const;

    // Whole minutes: the whole seconds rounded up to minutes; 0 for a negative duration.
    static qint64 minutesOf(Duration duration);
    qint64 charge(Duration duration) const;

    // "60,000 ກີບ/ຊມ · ຊມ ທຳອິດ 80,000 · ປັດທຸກ 15 ນາທີ · ..."
    QString describe(const QString &currencyWord) const;
    // The hourly price with the grace time and the day cap only.
    QString shortText(const QString &currencyWord) const;

    // Rates are equal when their stored forms are.
    friend bool operator==(const TimeRate &a, const TimeRate &b);
};

size_t qHash(const TimeRate &rate, size_t seed = 0);

// "45 ນາທີ", "2 ຊມ", "1 ຊມ 05 ນາທີ", "1 ມື້ 1 ຊມ".
QString durationText(Duration duration);

} // namespace core
