#pragma once

// The VAT summary of a period, over the repository's rows of order product values (one row
// per order and product: order_id, final_amount, product_id, value). Computed with the
// settings' rate whatever the tax mode. Stateless; any thread.

#include "base/json.h"

#include <QList>

#include <vector>

namespace core {

class TaxSettings;

struct VatReport
{
    qint64 orders = 0; // distinct orders
    double totalSales = 0;
    double exemptTotal = 0;
    double vatTotal = 0;
};

// Rows that are not maps are skipped; amounts are numbers or numeric text, anything else 0.
VatReport vatReport(const QList<base::Json> &rows, const TaxSettings &settings, int decimals);
// The same over the rows as the repository returns them, without a copy.
VatReport vatReport(const std::vector<base::Json> &rows, const TaxSettings &settings, int decimals);

} // namespace core
