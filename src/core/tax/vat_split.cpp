/*
 * Works out the VAT inside a VAT-inclusive amount. vatOfOrder sums the lines only to find the
 * exempt share, and vatIncluded applies that share to the final amount, which is how discounts
 * spread over both parts.
 */
#include "core/tax/vat_split.h"

#include "base/money.h"
#include "core/sale/order.h"
#include "core/tax/tax_settings.h"

#include <algorithm>

namespace core {

VatSplit vatIncluded(int decimals, double exemptLines, const base::Money &amount, double allLines, double rate)
{
    const double f = decimals <= 0 ? 1.0 : decimals == 1 ? 10.0 : 100.0;
    auto r = [f](double x) { return base::roundHalfAway(x * f, 0) / f; };
    // The parts are worked to the shop's decimals, which for baht are hundredths below the
    // whole units money counts, so they stay numbers.
    const double inclusive = amount.toDouble();
    VatSplit s;
    if (amount.isPositive() && rate > 0) {
        // With 20,000 exempt of 100,000 in lines, a final 90,000, rate 10 and no decimals, the
        // share is 0.2, exempt 18,000, taxable 72,000 and VAT 72,000 * 10 / 110, rounded to 6,545.
        const double share = allLines > 0 ? std::clamp(exemptLines / allLines, 0.0, 1.0) : 0.0;
        const double exemptPart = r(share * inclusive);
        // Subtracted rather than rounded by itself, so both parts add up to the amount.
        s.taxable = inclusive - exemptPart;
        s.exempt = exemptPart;
        s.vat = r((inclusive - exemptPart) * rate / (rate + 100));
    } else {
        s.exempt = amount.isPositive() ? inclusive : 0;
    }
    return s;
}

VatSplit vatOfOrder(const Order &order, const TaxSettings &settings, int decimals)
{
    if (!settings.isVat())
        return {};
    base::Money lines;
    base::Money exempt;
    for (const CartItem &item : order.items) {
        lines += item.totalPrice;
        if (settings.exempt().contains(item.product.id))
            exempt += item.totalPrice;
    }
    return vatIncluded(decimals, exempt.toDouble(), order.finalAmount, lines.toDouble(), settings.vatRate());
}

} // namespace core
