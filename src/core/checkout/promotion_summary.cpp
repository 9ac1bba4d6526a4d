/*
 * Turns a promotion into the texts a list shows. promotionStatus picks a status that
 * promotionStatusText words, while promoSummary joins kind, target, dates and extras, using
 * promotionNumberText for the discount figure and promotionDayLabel for weekdays. The only shared
 * state is the constant list of labels.
 */
#include "core/checkout/promotion_summary.h"

#include "base/money.h"
#include "core/money/shop_currency.h"

namespace core {

PromotionStatus promotionStatus(const Promotion &promotion, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // Only the calendar days count: an end stored as 00:00 on the 31st still runs through that
    // whole day.
    const QDateTime start = promotion.startDate.toLocalTime().date().startOfDay();
    const QDateTime end = promotion.endDate.toLocalTime().date().endOfDay();
    if (promotion.isActive && local >= start && local <= end)
        return PromotionStatus::Running;
    if (local > end)
        return PromotionStatus::Expired;
    return PromotionStatus::Off;
}

QString promotionStatusText(PromotionStatus status)
{
    // The text for Off follows the switch, so a value outside the enumerators also returns one.
    switch (status) {
    case PromotionStatus::Running:
        return QStringLiteral("ກຳລັງໃຊ້");
    case PromotionStatus::Expired:
        return QStringLiteral("ໝົດອາຍຸ");
    case PromotionStatus::Off:
        break;
    }
    return QStringLiteral("ປິດ");
}

const QStringList &promotionDayLabels()
{
    // Built once, on the first call; index 0 is Monday, one below the day number.
    static const QStringList labels{QStringLiteral("ຈ"), QStringLiteral("ອ"), QStringLiteral("ພ"),
            QStringLiteral("ພຫ"), QStringLiteral("ສຸ"), QStringLiteral("ສ"), QStringLiteral("ອາ")};
    return labels;
}

QString promotionDayLabel(int day)
{
    // The remainder keeps the sign of the dividend: day -7 gives -8 % 7 = -1, and adding 7 makes
    // it 6, Sunday.
    const int index = ((day - 1) % 7 + 7) % 7; // never negative, whatever was stored
    return promotionDayLabels().at(index);
}

QString promotionNumberText(double value)
{
    return base::formatNumber(value, u"#,##0.##");
}

QString promoSummary(
        const Promotion &promotion, const QList<Product> &products, const QString &currency)
{
    QString kind;
    // A type that is neither of the two tested here reads as a percentage.
    if (promotion.type == Promotion::amount)
        kind = QStringLiteral("ຫຼຸດ ") + promotionNumberText(promotion.discountValue.figure()) + u' '
                + ccySign(currency);
    else if (promotion.type == Promotion::buyOneGetOne)
        kind = QStringLiteral("ຊື້ 1 ແຖມ 1");
    else
        kind = QStringLiteral("ຫຼຸດ ") + promotionNumberText(promotion.discountValue.figure()) + u'%';

    QString target = QStringLiteral("ທັງບິນ");
    if (!promotion.targetProductId.isEmpty()) {
        // Stands unless the loop finds the id and puts the product's name in its place.
        target = QStringLiteral("ສິນຄ້າສະເພາະ"); // the product is gone from the catalogue
        for (const Product &p : products) {
            if (p.id == promotion.targetProductId) {
                target = p.name;
                break;
            }
        }
    }

    // Each extra brings its own leading separator, so a missing one leaves no stray dot.
    QString extras;
    if (promotion.minOrderAmount.isPositive())
        extras += QStringLiteral(" · ຂັ້ນຕ່ຳ ") + promotion.minOrderAmount.format()
                + ccySign(currency);
    if (!promotion.activeDays.isEmpty()) {
        QStringList days;
        for (int d : promotion.activeDays)
            days << promotionDayLabel(d);
        extras += QStringLiteral(" · ") + days.join(u',');
    }

    const QString dates = promotion.startDate.toLocalTime().toString(QStringLiteral("dd/MM/yy"))
            + QStringLiteral(" – ")
            + promotion.endDate.toLocalTime().toString(QStringLiteral("dd/MM/yy"));
    return kind + QStringLiteral(" · ") + target + u'\n' + dates + extras;
}

} // namespace core
