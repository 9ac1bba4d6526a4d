#pragma once

// The VAT contained in a VAT-inclusive amount, with exempt goods. An order's discounts fall on
// its exempt and taxable parts in proportion to their line values. Amounts are rounded to the
// shop's decimals: 0 for a kip shop, 2 otherwise. Stateless; any thread.

namespace base {
class Money;
}

namespace core {

struct Order;
class TaxSettings;

struct VatSplit
{
    double taxable = 0; // the part bearing VAT, VAT included
    double exempt = 0; // the part without VAT
    double vat = 0; // the VAT contained in `taxable`

    // The amount before VAT.
    double net() const { return taxable + exempt - vat; }
};

// `amount` is the VAT-inclusive total; `exemptLines` the exempt lines' value out of
// `allLines`, the value of all lines, which give only the exempt share; `rate` in percent.
VatSplit vatIncluded(int decimals, double exemptLines, const base::Money &amount, double allLines, double rate);

// All zero unless the settings are VAT with a rate above 0.
VatSplit vatOfOrder(const Order &order, const TaxSettings &settings, int decimals);

} // namespace core
