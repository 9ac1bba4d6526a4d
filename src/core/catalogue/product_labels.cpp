/*
 * Builds the price text of a product and the text of an amount on a line. The first can show
 * whichever foreign currency the product is priced in, while the second converts to baht alone.
 */
#include "core/catalogue/product_labels.h"

#include "base/money.h"
#include "core/money/foreign_ccy.h"
#include "core/catalogue/product.h"
#include "core/money/shop_currency.h"

namespace core {

QString productPriceLabel(const Product &product, const QString &currency)
{
    if (product.priceCurrency != u"LAK" && product.priceForeign.isPositive())
        return fmtForeign(product.priceCurrency, product.priceForeign);
    return shopMoney(product.priceM.toDouble(), currency).format() + u' ' + ccyWord(currency);
}

QString productAmountText(const Product &product, const base::Money &amount)
{
    const QString &currency = amount.currency();
    // The product's kip price is the divisor, so it must be positive. A 30,000 kip line of a
    // product at 15,000 kip and 25 baht shows 30000 × 25 / 15000 = 50 baht.
    if ((currency == ShopCurrency::kip) && product.priceCurrency == u"THB"
            && product.priceForeign.isPositive() && product.priceM.isPositive())
        return base::formatNumber(
                       amount.toDouble() * product.priceForeign.perUnit() / product.priceM.toDouble(),
                       u"#,##0.##")
                + QStringLiteral(" ບາດ");
    return amount.format() + u' ' + ccyWord(currency);
}

} // namespace core
