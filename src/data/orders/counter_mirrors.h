#pragma once

// The device-preference copies of the counter's lists ("products", "sales", "members"): each
// key holds its whole list as compact JSON text of the records' stored maps. Written when the
// counter changes a list outside the store's reloads (a bill edit or void, a restore);
// nothing reads them back, the counter always fills its lists from the store. Stateless.

#include "core/catalogue/product.h"
#include "core/membership/member.h"
#include "core/sale/order.h"

#include <QList>

namespace base {
class Prefs;
}

namespace data {

class CounterMirrors
{
public:
    static void saveProducts(base::Prefs &prefs, const QList<core::Product> &products);
    static void saveSales(base::Prefs &prefs, const QList<core::Order> &sales);
    static void saveMembers(base::Prefs &prefs, const QList<core::Member> &members);
};

} // namespace data
