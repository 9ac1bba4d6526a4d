/*
 * Picks the lump-sum rate for a year's turnover by business type, then sets it to zero for small
 * turnovers and flags those past the VAT ceiling.
 */
#include "core/tax/lump_estimate.h"

namespace core {

namespace {

// In kip, the only currency the lump sum is reckoned in.
constexpr qint64 kExemptTurnoverKip = 50'000'000;
constexpr qint64 kVatCeilingKip = 400'000'000;

} // namespace

const QList<LumpType> &lumpTypes()
{
    static const QList<LumpType> types = {
            {QStringLiteral("production"), QStringLiteral("ຜະລິດ / ກະສິກຳ"), 1.0},
            {QStringLiteral("trade"), QStringLiteral("ການຄ້າ (ຂາຍສິນຄ້າ)"), 2.0},
            {QStringLiteral("service"), QStringLiteral("ບໍລິການ / ຮ້ານອາຫານ"), 3.0},
    };
    return types;
}

std::optional<LumpType> lumpTypeOf(const QString &key)
{
    for (const LumpType &t : lumpTypes())
        if (t.key == key)
            return t;
    return std::nullopt;
}

LumpEstimate lumpEstimate(const QString &lumpType, const base::Money &revenue)
{
    LumpEstimate e;
    e.revenue = revenue;
    const auto type = lumpTypeOf(lumpType);
    // The fallback is dereferenced unchecked, so "trade" must stay in lumpTypes.
    e.rate = type ? type->rate : lumpTypeOf(QStringLiteral("trade"))->rate;
    // The limits take the revenue's currency without conversion, so the revenue must already be in
    // kip. Exactly 50,000,000 is still exempt.
    if (revenue <= base::Money::ofUnits(kExemptTurnoverKip, revenue.currency()))
        e.rate = 0;
    e.overLimit = revenue > base::Money::ofUnits(kVatCeilingKip, revenue.currency());
    return e;
}

} // namespace core
