#include "core/catalogue/product_labels.h"

#include "base/money.h"
#include "core/money/foreign_ccy.h"
#include "core/catalogue/product.h"
#include "core/money/shop_currency.h"

namespace core {

QString productPriceLabel(const Product &product, const QString &currency)
{
    if (product.priceCurrency != u"LAK" && product.priceForeign > 0)
        return fmtForeign(product.priceCurrency, UnitCost(product.priceForeign));
    return base::formatNumber(product.priceM, u"#,###") + u' ' + ccyWord(currency);
}

QString productAmountText(const Product &product, double amount, const QString &currency)
{
    if ((currency == ShopCurrency::kip) && product.priceCurrency == u"THB"
            && product.priceForeign > 0 && product.priceM > 0)
        return base::formatNumber(amount * product.priceForeign / product.priceM, u"#,##0.##")
                + QStringLiteral(" ບາດ");
    return base::formatNumber(amount, u"#,###") + u' ' + ccyWord(currency);
}

} // namespace core
