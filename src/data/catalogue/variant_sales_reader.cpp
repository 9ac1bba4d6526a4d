#include "data/catalogue/variant_sales_reader.h"

#include "core/catalogue/lists/expiry_overview.h"
#include "core/docstore/firebase_firestore.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"

namespace data {

namespace {

// One stored order map into the tally; an order that does not read is left out.
void addVariantOrderDoc(core::VariantSalesTally &tally, const base::Json &data,
        const QString &docId, const QString &currency, const base::Clock &clock)
{
    try {
        if (data.contains("id")) {
            tally.addOrder(core::Order::fromJson(data, currency, clock));
        } else {
            // An order map stored without its own id takes the document's.
            base::Json withId = data;
            withId["id"] = docId.toStdString();
            tally.addOrder(core::Order::fromJson(withId, currency, clock));
        }
    } catch (const std::exception &) {
    }
}

} // namespace

QCoro::Task<QList<core::VarAgg>> VariantSalesReader::load(
        QString shopId, core::SalesPeriod period, QString currency)
{
    const core::DocumentReference shop = _docs->collection(QStringLiteral("shops")).doc(shopId);
    const core::QuerySnapshot products = co_await shop.collection(QStringLiteral("products")).get();
    core::VariantSalesTally tally;
    tally.addCatalogue(core::productsOf(products, currency));

    // Over the device's own store the period's orders are read from the store's rows, one at
    // a time and without the orders that add nothing (the tally skips voided, open and
    // unconfirmed ones); elsewhere through the facade's query. Both hand over the same maps
    // in the same order.
    if (const auto *local = dynamic_cast<const RepoFsBackend *>(_docs->backend().get())) {
        local->shopRepository(shopId).orders().forEachOrderDocIn(
                period.startMs(), period.endMs(),
                [&](const base::Json &doc) { addVariantOrderDoc(tally, doc, QString(), currency, *_clock); },
                core::VariantSalesTally::skippedStatuses());
        co_return tally.rows();
    }
    const core::QuerySnapshot orders
            = co_await shop.collection(QStringLiteral("orders"))
                      .where(QStringLiteral("dateMs"),
                              {.isGreaterThanOrEqualTo = base::Json(period.startMs())})
                      .where(QStringLiteral("dateMs"),
                              {.isLessThanOrEqualTo = base::Json(period.endMs())})
                      .get();
    for (const core::QueryDocumentSnapshot &doc : orders.docs())
        addVariantOrderDoc(tally, doc.data(), doc.id(), currency, *_clock);
    co_return tally.rows();
}

} // namespace data
