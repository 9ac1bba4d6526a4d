#pragma once

// How a promotion reads in the shop's list of promotions: its status at a moment, measured by
// the engine's day bounds (00:00 of the start day to 23:59:59.999 of the end day, weekdays
// aside), and the two-line summary under its name. Amounts and percentages show as stored
// ("#,##0.##"), so 12.5 % reads 12.5 and not 13. Stateless; any thread.

#include "core/catalogue/product.h"
#include "core/checkout/promotion.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace core {

enum class PromotionStatus {
    Running, // switched on and `now` inside its days
    Expired, // `now` after its last day, switched on or not
    Off, // switched off within its days, or not started yet
};

PromotionStatus promotionStatus(const Promotion &promotion, const QDateTime &now);
// "ກຳລັງໃຊ້", "ໝົດອາຍຸ" or "ປິດ".
QString promotionStatusText(PromotionStatus status);

// The weekday labels of day numbers 1 (Monday) to 7 (Sunday).
const QStringList &promotionDayLabels();
// The label of day `day`, counted round the week (0 is Sunday's, 8 Monday's).
QString promotionDayLabel(int day);

// A stored value or minimum as the list and the editor show it: "#,##0.##".
QString promotionNumberText(double value);

// "ຫຼຸດ 10% · ທັງບິນ\n01/01/26 – 31/01/26 · ຂັ້ນຕ່ຳ 50,000₭ · ຈ,ສຸ": the kind and target, a
// line break, the two dates and the extras (minimum above 0, chosen weekdays in stored order).
QString promoSummary(
        const Promotion &promotion, const QList<Product> &products, const QString &currency);

} // namespace core
