#pragma once

// A shop's orders on a real SQLite store, read through the document facade, with the daily
// rollup's box file beside it: the fixture of the rollup, its readers and the dashboard's
// loader. The facade's backend counts order reads and can fail or hold them back.

#include "base/prefs.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart_item.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/repo_fixture.h"
#include "data/reports/local_stats.h"
#include "data/reports/order_day_journal.h"
#include "local_core/box_store.h"
#include "local_core/store/pulls_store.h"

#include <QDateTime>

#include <functional>

namespace statstest {

using base::Json;

class StatsOrdersBackend : public core::FsBackend
{
public:
    explicit StatsOrdersBackend(std::shared_ptr<core::FsBackend> inner)
        : _inner(std::move(inner))
    { }
    std::optional<core::FsDoc> get(const QStringList &p) override { return _inner->get(p); }
    void set(const QStringList &p, const Json &d, core::FsSetMode m) override
    {
        _inner->set(p, d, m);
    }
    void update(const QStringList &p, const Json &d) override { _inner->update(p, d); }
    void remove(const QStringList &p) override { _inner->remove(p); }
    std::vector<core::FsDoc> list(const QStringList &p, const std::vector<core::FsFilter> &f,
            const std::optional<core::FsPlan> &plan) override
    {
        ++lists;
        if (failLists > 0) {
            --failLists;
            throw core::FirebaseException(QStringLiteral("local"), QStringLiteral("unavailable"),
                    QStringLiteral("read failed"));
        }
        if (beforeList)
            beforeList(f);
        return _inner->list(p, f, plan);
    }
    QString newId(const QStringList &p, const std::optional<Json> &d) override
    {
        return _inner->newId(p, d);
    }
    std::unique_ptr<core::FsChangeFeed> changes(const QStringList &p) override
    {
        return _inner->changes(p);
    }
    void commit(const std::vector<core::FsWrite> &w) override { _inner->commit(w); }

    int lists = 0;
    int failLists = 0;
    std::function<void(const std::vector<core::FsFilter> &)> beforeList;

private:
    std::shared_ptr<core::FsBackend> _inner;
};

class StatsTest : public repotest::RepoTest
{
protected:
    core::ShopFinance finance; // kip
    // The document facade of the test, over the counting backend.
    core::FirebaseFirestore firestore;
    // A facade straight over the store, where readers that know the store read its rows.
    core::FirebaseFirestore straight;
    void SetUp() override
    {
        RepoTest::SetUp();
        backend = std::make_shared<StatsOrdersBackend>(std::make_shared<data::RepoFsBackend>(*device, finance));
        firestore.useBackend(backend);
        straight.useBackend(std::make_shared<data::RepoFsBackend>(*device, finance));
        boxes = std::make_unique<local_core::BoxStore>(path(QStringLiteral("boxes.db")));
        boxes->open();
        journal = std::make_unique<data::OrderDayJournal>(store());
        makeStats();
    }
    void TearDown() override
    {
        stats.reset();
        firestore.useBackend(nullptr);
        straight.useBackend(nullptr);
        RepoTest::TearDown();
    }
    // The rollup over this store; with pauses between pages (on the manual clock) two
    // downloads or a download and a reset can interleave.
    void makeStats(qint64 pauseMs = 0)
    {
        data::LocalStats::Options o;
        o.boxes = boxes.get();
        o.docs = &firestore;
        o.prefs = &prefs;
        o.clock = &clock;
        o.journal = journal.get();
        o.pauseMs = pauseMs;
        stats = std::make_unique<data::LocalStats>(o);
    }

    static qint64 localMs(int y, int mo, int d, int h, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch();
    }

    // A sale's line as the counter stores it.
    static Json line(const char *productId, qint64 quantity, double total, double cost,
            qint64 unitQty = 1)
    {
        core::Product p;
        p.id = QString::fromLatin1(productId);
        p.name = QStringLiteral("N-") + p.id;
        p.cost = core::UnitCost(cost);
        core::CartItem item(p, QStringLiteral("M"), QString(), {}, quantity,
                base::Money::fromDouble(total, core::ShopCurrency::kip));
        item.unitQty = unitQty;
        return item.toJson();
    }

    // Stores a sale of the shop (one line of product P1 at cost 100); `extra` overlays the map.
    void sale(const QString &id, qint64 dateMs, double amount, Json extra = Json::object())
    {
        Json m = orderMap(nullptr, {}, amount);
        m["items"] = Json::array({line("P1", 1, amount, 100)});
        m["totalAmount"] = amount;
        m["id"] = id.toStdString();
        m["dateMs"] = dateMs;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        shop->orders().saveOrderMap(m);
    }

    // Stores a sale as a pull stores another device's: `raw` as it came, however odd.
    void pulled(const QString &id, qint64 dateMs, const char *status, const Json &raw,
            std::optional<qint64> queueNo = 1)
    {
        const Json payload = {{"shopId", "s1"}, {"orderId", id.toStdString()}, {"dateMs", dateMs},
                {"finalAmount", raw.value("finalAmount", Json(0))}, {"status", status},
                {"items", Json::array()}, {"raw", raw}};
        ASSERT_TRUE(store().pulls().applyRemoteOrder(
                id, QStringLiteral("s1"), queueNo, dateMs, payload));
    }

    // Copies of the order map `sale` (one line at least) that no report of the period
    // [first, last] counts: a millisecond outside it on either side, taken back, not sales
    // yet, and, dated inside it, maps that do not read as orders.
    void uncountedCopies(const Json &sale, qint64 first, qint64 last)
    {
        const qint64 mid = first + (last - first) / 2;
        pulled(QStringLiteral("u-before"), first - 1, "completed", sale);
        pulled(QStringLiteral("u-after"), last + 1, "completed", sale);
        pulled(QStringLiteral("u-voided"), mid, "voided", sale);
        pulled(QStringLiteral("u-pending"), mid, "pending", sale);
        pulled(QStringLiteral("u-awaiting"), mid, "awaiting", sale);
        pulled(QStringLiteral("u-text"), mid, "completed", sale);
        exec("UPDATE orders SET raw_json = 'not json' WHERE id = 'u-text'");
        Json noToppings = sale;
        noToppings["items"][0].erase("toppings");
        pulled(QStringLiteral("u-toppings"), mid, "completed", noToppings);
        Json noTotal = sale;
        noTotal.erase("totalAmount");
        pulled(QStringLiteral("u-total"), mid, "completed", noTotal);
        Json badDate = sale;
        badDate["date"] = "ມື້ວານ";
        pulled(QStringLiteral("u-date"), mid, "completed", badDate);
        Json realQueue = sale;
        realQueue.erase("queueNumber");
        realQueue["queue_number"] = 1.5; // read when the row holds no queue number
        pulled(QStringLiteral("u-queue"), mid, "completed", realQueue, std::nullopt);
        Json numberPaid = sale;
        numberPaid["paymentMethod"] = 5; // read when the row holds no method
        pulled(QStringLiteral("u-method"), mid, "completed", numberPaid);
        exec("UPDATE orders SET payment_method = NULL WHERE id = 'u-method'");
        Json productText = sale;
        productText["items"][0]["product"] = "shirt";
        pulled(QStringLiteral("u-product"), mid, "completed", productText);
        Json deep = sale;
        Json nested = Json::array();
        for (int i = 0; i < 70; ++i)
            nested = Json::array({nested});
        deep["note"] = nested; // deeper than a stored map is read
        pulled(QStringLiteral("u-deep"), mid, "completed", deep);
    }

    Json download(data::LocalStats::Download options = {})
    {
        return testsupport::run(
                stats->download(QStringLiteral("s1"), std::move(options), core::ShopCurrency::kip));
    }
    data::RollupRange range(qint64 fromMs, qint64 toMs)
    {
        return testsupport::run(
                stats->readRange(QStringLiteral("s1"), fromMs, toMs, core::ShopCurrency::kip));
    }
    // The figures of one day's record, or null.
    Json record(const QString &day)
    {
        const auto text = boxes->openBox(data::LocalStats::boxName(QStringLiteral("s1")))->get(day);
        return text ? base::parseJson(text->toUtf8()) : Json();
    }
    std::optional<qint64> mark() const
    {
        const auto v = prefs.value(data::LocalStats::markKey(QStringLiteral("s1")));
        return v ? std::optional<qint64>(v->get<qint64>()) : std::nullopt;
    }

    base::MemoryPrefs prefs;
    std::shared_ptr<StatsOrdersBackend> backend;
    std::unique_ptr<local_core::BoxStore> boxes;
    std::unique_ptr<data::OrderDayJournal> journal;
    std::unique_ptr<data::LocalStats> stats;
};

} // namespace statstest
