/*
 * Builds two id-to-unit-cost hashes from a product list, one pass each; a product failing the baht
 * test leaves an earlier foreign entry of its id standing.
 */
#include "core/reports/cost_maps.h"

#include "core/catalogue/product.h"

namespace core {

CostMap costMapOf(const QList<Product> &products)
{
    CostMap out;
    for (const Product &p : products)
        out.insert(p.id, p.cost.perUnit());
    return out;
}

CostMap costForeignMapOf(const QList<Product> &products)
{
    CostMap out;
    for (const Product &p : products) {
        if (p.priceCurrency == u"THB" && p.costForeign.isPositive())
            out.insert(p.id, p.costForeign.perUnit());
    }
    return out;
}

} // namespace core
