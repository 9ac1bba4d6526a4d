#pragma once

// The VAT summary of a period, over the repository's rows of order product values (one row
// per order and product: order_id, final_amount, product_id, value). Computed with the
// settings' rate whatever the tax mode. Each bill's amount is read as the money it shows,
// rounded once, and its VAT and exempt part are worked from it as its receipt works them (a
// kip shop in whole kip, any other to two decimals); the totals are money, so a kip report's
// VAT is exactly the sum of its bills'. Stateless; any thread.

#include "base/json.h"
#include "base/money.h"

#include <QList>
#include <QString>

#include <vector>

namespace core {

class TaxSettings;

struct VatReport
{
    qint64 orders = 0; // distinct orders
    base::Money totalSales;
    base::Money exemptTotal;
    base::Money vatTotal;
};

// Rows that are not maps are skipped; amounts are numbers or numeric text, anything else 0;
// the figures are in the shop's `currency`.
VatReport vatReport(const QList<base::Json> &rows, const TaxSettings &settings, const QString &currency);
// The same over the rows as the repository returns them, without a copy.
VatReport vatReport(const std::vector<base::Json> &rows, const TaxSettings &settings, const QString &currency);

} // namespace core
