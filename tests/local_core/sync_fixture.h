#pragma once

// A store, the in-memory server and an engine between them.

#include "local_core/sync/sync_engine.h"
#include "local_core/store/catalogue_store.h"
#include "support/async_test.h"

#include "in_memory_target.h"
#include "store_fixture.h"

#include <map>
#include <string>

namespace storetest {

class SyncTest : public StoreTest
{
protected:
    static constexpr local_core::PullPaging kPaging{50, 20};

    void SetUp() override
    {
        StoreTest::SetUp();
        // Pages of 50, so paging shows with a few hundred records.
        engine = std::make_unique<local_core::SyncEngine>(*db, target,
                local_core::SyncEngine::kMaxTries, local_core::SyncEngine::kBatchSize, kPaging);
    }
    void TearDown() override { engine.reset(); }

    local_core::SyncReport drain() { return testsupport::run(engine->drain()); }
    local_core::PullReport pull(const QString &shop = QStringLiteral("s1"))
    {
        return testsupport::run(engine->pull(shop));
    }

    // A server order of shop s1 as another device would have pushed it.
    static Json serverOrder(const QString &id, qint64 dateMs, Json extra = Json::object())
    {
        Json p = {{"shopId", "s1"}, {"orderId", id.toStdString()}, {"queueNo", 3},
                {"dateMs", dateMs}, {"finalAmount", 5000.0}, {"cost", 2000.0},
                {"paymentMethod", "cash"}, {"status", "completed"}, {"orderType", nullptr},
                {"shiftId", nullptr},
                {"items",
                        {{{"productId", "p1"}, {"name", "Tea"}, {"qty", 2.0}, {"price", 2500.0},
                                {"cost", 1000.0}}}},
                {"raw", {{"id", id.toStdString()}, {"cashierName", "Bo"}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            p[it.key()] = it.value();
        return p;
    }

    // The stock of each variant of a stored product of s1, by "size/color".
    std::map<std::string, double> variantStocks(const char *id)
    {
        std::map<std::string, double> out;
        const std::optional<Json> row = db->catalogue().productRow(QStringLiteral("s1"), QString::fromUtf8(id));
        const Json raw = Json::parse(row->at("raw_json").get<std::string>());
        for (const Json &v : raw["variants"])
            out[v.value("size", std::string()) + "/" + v.value("color", std::string())] =
                    v["stock"].get<double>();
        return out;
    }

    InMemoryTarget target;
    std::unique_ptr<local_core::SyncEngine> engine;
};

} // namespace storetest
