#include "core/tax/vat_split.h"

#include "base/money.h"
#include "core/sale/order.h"
#include "core/tax/tax_settings.h"

#include <algorithm>

namespace core {

VatSplit vatIncluded(int decimals, double exempt, double amount, double lines, double rate)
{
    const double f = decimals <= 0 ? 1.0 : decimals == 1 ? 10.0 : 100.0;
    auto r = [f](double x) { return base::roundHalfAway(x * f, 0) / f; };
    VatSplit s;
    if (amount > 0 && rate > 0) {
        const double share = lines > 0 ? std::clamp(exempt / lines, 0.0, 1.0) : 0.0;
        const double exemptPart = r(share * amount);
        s.taxable = amount - exemptPart;
        s.exempt = exemptPart;
        s.vat = r((amount - exemptPart) * rate / (rate + 100));
    } else {
        s.exempt = amount > 0 ? amount : 0;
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
    return vatIncluded(decimals, exempt.toDouble(), order.finalAmount.toDouble(), lines.toDouble(),
            settings.vatRate());
}

} // namespace core
