#include "data/catalogue/variant_sales_reader.h"

#include "core/catalogue/lists/expiry_overview.h"
#include "core/docstore/firebase_firestore.h"

namespace data {

QCoro::Task<QList<core::VarAgg>> VariantSalesReader::load(
        QString shopId, core::SalesPeriod period, QString currency)
{
    const core::DocumentReference shop = _docs->collection(QStringLiteral("shops")).doc(shopId);
    const core::QuerySnapshot products = co_await shop.collection(QStringLiteral("products")).get();
    core::VariantSalesTally tally;
    tally.addCatalogue(core::productsOf(products));

    const core::QuerySnapshot orders
            = co_await shop.collection(QStringLiteral("orders"))
                      .where(QStringLiteral("dateMs"),
                              {.isGreaterThanOrEqualTo = base::Json(period.startMs())})
                      .where(QStringLiteral("dateMs"),
                              {.isLessThanOrEqualTo = base::Json(period.endMs())})
                      .get();
    for (const core::QueryDocumentSnapshot &doc : orders.docs()) {
        try {
            const base::Json &data = doc.data();
            if (data.contains("id")) {
                tally.addOrder(core::Order::fromJson(data, currency, *_clock));
            } else {
                // An order map stored without its own id takes the document's.
                base::Json withId = data;
                withId["id"] = doc.id().toStdString();
                tally.addOrder(core::Order::fromJson(withId, currency, *_clock));
            }
        } catch (const std::exception &) {
            // An order that does not read is left out of the report.
        }
    }
    co_return tally.rows();
}

} // namespace data
