// Three devices of one shop write locally, push, pull and recount their stock at random
// against the real stand-in server, which meanwhile answers 500 and 400, stores writes and
// drops their replies, holds replies past the devices' time-out and is killed (SIGKILL) and
// started again twice; one device signs out and in again. When the faults stop and every
// device has synchronised, no sale, increment or stock movement is lost or doubled and every
// device holds the server's stock. It runs against the stand-in as it is by default and with
// --contract field, where the server keeps no write keys and honours no If-Match, as the
// shops' own servers. Seeded: a failure prints its seed and the last steps.

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "data/sync/inventory_sync_target.h"
#include "local_core/local_db.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_failure.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QUrl>

#include <array>
#include <iostream>
#include <map>
#include <set>

namespace {

using base::Json;
using local_core::LocalDb;
using local_core::SyncEngine;
using testsupport::ServerFault;

constexpr int kSteps = 260;
constexpr int kDevices = 3;
constexpr int kTimeoutMs = 400; // the devices' time-out while the faults run
constexpr int kHeldMs = 900;    // a reply held past it
constexpr int kSettleTimeoutMs = 10000;
constexpr int kForbiddenFaults = 3; // refusals (400) fewer than a job's tries: nothing parks for good

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

struct Device
{
    QString name;
    std::unique_ptr<base::SeededRandom> random;
    std::unique_ptr<LocalDb> db;
    QString token;
    std::unique_ptr<local_core::SyncTarget> target;
    std::unique_ptr<SyncEngine> engine;
};

// A seed, and whether the server promises the field contract only.
using RandomRun = std::tuple<quint64, bool>;

testsupport::ServerProcess::Options randomRunServer(bool field)
{
    testsupport::ServerProcess::Options o;
    if (field)
        o.extraArgs = {QStringLiteral("--contract"), QStringLiteral("field")};
    return o;
}

class RandomServerSync : public testsupport::TempDirTest, public testing::WithParamInterface<RandomRun>
{
protected:
    RandomServerSync() : seed(std::get<0>(GetParam())), server(randomRunServer(std::get<1>(GetParam()))) {}

    void SetUp() override
    {
        TempDirTest::SetUp();
        rng = std::make_unique<base::SeededRandom>(seed);
        owner = server.createShopOwner();
        shop = owner.shopId;
        for (int i = 0; i < kDevices; ++i) {
            Device d;
            d.name = QStringLiteral("dev%1").arg(i);
            d.random = std::make_unique<base::SeededRandom>(seed * 10 + quint64(i));
            d.db = LocalDb::open(path(d.name + q(".db")), clock, *d.random);
            // Power-cut durability is not under test here; this keeps the run short.
            d.db->database().exec("PRAGMA synchronous = OFF");
            d.token = i == 0 ? owner.token : server.signIn(owner.email, owner.password).token;
            devices.push_back(std::move(d));
            connect(devices.back(), kTimeoutMs);
        }
        kills = {50 + int(rng->bounded(80)), 150 + int(rng->bounded(80))};
        signOutAt = 100 + int(rng->bounded(100));
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "seed " << seed << (std::get<1>(GetParam()) ? " (field contract)" : "") << ", last steps:\n  "
                      << log.mid(std::max<qsizetype>(0, log.size() - 40)).join(q("\n  ")).toStdString()
                      << "\n";
        }
        for (Device &d : devices) {
            d.engine.reset();
            d.target.reset();
        }
    }

    void connect(Device &d, int timeoutMs)
    {
        d.engine.reset();
        d.target = std::make_unique<data::InventorySyncTarget>(d.token, server.baseUrl(), *d.db, timeoutMs);
        d.engine = std::make_unique<SyncEngine>(*d.db, *d.target);
    }

    bool chance(quint32 percent) { return rng->bounded(100) < percent; }
    template<typename T>
    const T &pick(const std::vector<T> &v)
    {
        return v[rng->bounded(quint32(v.size()))];
    }

    // --- Faults ---------------------------------------------------------------------------

    // Most faults hit the write of the job at the head of the device's outbox, the one its
    // next pass sends first; the others any route.
    ServerFault faultFor(Device &d)
    {
        ServerFault f = randomFault();
        const std::vector<local_core::OutboxEntry> head = d.db->outbox().outboxTake(1);
        if (head.empty() || chance(30))
            return f;
        const QString &op = head.front().op;
        if (op == q("order_create")) {
            f.method = "POST";
            f.path = q("/api/collections/orders/records");
        } else if (op.startsWith(q("order_"))) {
            f.method = "PATCH";
            f.path = q("/api/collections/orders/records");
        } else if (op == q("stock_delta")) {
            f.method = "POST";
            f.path = q("/api/collections/stock_moves/records");
        } else {
            f.method = chance(70) ? "PATCH" : "POST"; // a document there already, or a new one
            f.path = q("/api/collections/docs/records");
        }
        return f;
    }

    ServerFault randomFault()
    {
        static const std::pair<QByteArray, const char *> routes[] = {
                {"POST", "/api/collections/orders/records"},
                {"PATCH", "/api/collections/orders/records"},
                {"POST", "/api/collections/docs/records"},
                {"PATCH", "/api/collections/docs/records"},
                {"POST", "/api/collections/stock_moves/records"},
                {"GET", "/api/collections"}, // the reads before updates and increments, pulls
                {"", "/api/collections"},
        };
        const auto &[method, route] = routes[rng->bounded(quint32(std::size(routes)))];
        ServerFault f{.method = method, .path = q(route)};
        const quint32 roll = rng->bounded(100);
        if (roll < 30) {
            f.status = 500;
            f.times = chance(50) ? 1 + int(rng->bounded(3)) : -1;
        } else if (roll < 50) {
            f.drop = true; // every request until cleared: the device sees the failure
        } else if (roll < 65) {
            f.drop = true; // Qt's own resend gets the reply
            f.times = 1;
        } else if (roll < 92 || forbidden >= kForbiddenFaults) {
            f.delayMs = kHeldMs;
            f.times = 1;
        } else {
            ++forbidden;
            // A refusal that counts a try; a 403 (the role rules) parks its job at once.
            f.status = 400;
            f.times = 1;
        }
        return f;
    }

    int addFault(const ServerFault &f)
    {
        const int id = server.addFault(f);
        log << QStringLiteral("fault %1 %2 status %3 delay %4 drop %5 times %6")
                        .arg(QString::fromLatin1(f.method), f.path)
                        .arg(f.status)
                        .arg(f.delayMs)
                        .arg(f.drop)
                        .arg(f.times);
        return id;
    }

    // --- Sync steps -----------------------------------------------------------------------

    void drain(Device &d)
    {
        const local_core::SyncReport r = testsupport::run(d.engine->drain());
        log << QStringLiteral("drain %1: pushed %2 failed %3 %4")
                        .arg(d.name)
                        .arg(r.pushed)
                        .arg(r.failed)
                        .arg(r.message.value_or(QString()));
    }

    void pull(Device &d)
    {
        int calls = 0;
        local_core::PullReport r;
        do {
            r = testsupport::run(d.engine->pull(shop));
        } while (r.more && ++calls < 10);
        log << QStringLiteral("pull %1: applied %2 %3")
                        .arg(d.name)
                        .arg(r.applied)
                        .arg(r.message.value_or(QString()));
    }

    void reconcile(Device &d)
    {
        try {
            const std::vector<Json> changes = testsupport::run(d.engine->reconcileStock(shop));
            log << QStringLiteral("reconcile %1: %2 changes").arg(d.name).arg(changes.size());
        } catch (const std::exception &e) {
            log << QStringLiteral("reconcile %1 failed: %2").arg(d.name, QString::fromUtf8(e.what()));
        }
    }

    // A pass whose first request the server holds; the device writes and pulls meanwhile.
    void heldDrain(Device &d)
    {
        addFault({.path = q("/api/collections"), .delayMs = kHeldMs, .times = 1});
        QCoro::Task<local_core::SyncReport> pass = d.engine->drain();
        const int writes = int(rng->bounded(4));
        for (int i = 0; i < writes; ++i)
            write(d, rng->bounded(100));
        if (chance(30))
            pull(d);
        const local_core::SyncReport r = testsupport::run(std::move(pass));
        log << QStringLiteral("held drain %1: pushed %2 %3").arg(d.name).arg(r.pushed).arg(r.message.value_or(QString()));
        server.clearFaults();
    }

    // The server dies by SIGKILL, at times with a request of a pass on its way, and starts
    // again on its data.
    void kill(Device &d)
    {
        const bool midPass = d.db->outbox().outboxCount() > 0 && chance(70);
        std::optional<QCoro::Task<local_core::SyncReport>> pass;
        if (midPass) {
            const int held = addFault({.path = q("/api/collections"), .delayMs = 600000, .times = 1});
            pass.emplace(d.engine->drain());
            // The pass's first request is on its way (the server holds it when it dies), or the
            // pass had nothing it could send yet.
            EXPECT_TRUE(QTest::qWaitFor([&] { return pass->isReady() || server.faultUses(held).taken > 0; }, 30000))
                    << "the pass neither ended nor reached the server";
        }
        server.restart(testsupport::ServerProcess::Stop::Kill);
        log << QStringLiteral("SIGKILL and restart%1").arg(midPass ? q(" during a pass of ") + d.name : QString());
        if (pass)
            testsupport::run(std::move(*pass));
    }

    void signOutAndIn(Device &d)
    {
        d.engine.reset();
        d.target.reset();
        write(d, rng->bounded(30)); // a sale while signed out
        d.token = server.signIn(owner.email, owner.password).token;
        connect(d, kTimeoutMs);
        log << q("sign-out and sign-in ") + d.name;
    }

    void step(int n)
    {
        Device &d = devices[rng->bounded(kDevices)];
        if (n == kills[0] || n == kills[1]) {
            kill(d);
            return;
        }
        if (n == signOutAt) {
            signOutAndIn(d);
            return;
        }
        const quint32 roll = rng->bounded(100);
        if (roll < 62) {
            write(d, rng->bounded(100));
        } else if (roll < 80) {
            const bool faulty = chance(60);
            if (faulty)
                addFault(faultFor(d));
            drain(d);
            if (faulty)
                server.clearFaults();
        } else if (roll < 86) {
            heldDrain(d);
        } else if (roll < 96) {
            const bool faulty = chance(25);
            if (faulty) {
                const int status = chance(50) ? 500 : 0;
                addFault({.method = "GET", .path = q("/api/collections"), .status = status,
                        .drop = status == 0, .times = 1});
            }
            pull(d);
            if (faulty)
                server.clearFaults();
        } else {
            // Stock movements the server stores without the device hearing of it, then a
            // recount: each may be counted once only.
            addFault({.method = "POST", .path = q("/api/collections/stock_moves/records"), .drop = true});
            drain(d);
            server.clearFaults();
            if (chance(30))
                addFault({.method = "GET", .path = q("/api/collections/stock_moves/records"), .status = 500, .times = 1});
            reconcile(d);
            server.clearFaults();
        }
    }

    // --- Local writes ---------------------------------------------------------------------

    std::vector<QString> localOrders(Device &d)
    {
        local_core::OrderFilter all;
        all.limit = -1;
        std::vector<QString> ids;
        for (const Json &row : d.db->orders().ordersRaw(shop, all))
            ids.push_back(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    }
    std::vector<QString> localProducts(Device &d)
    {
        std::vector<QString> ids;
        for (const Json &row : d.db->catalogue().products(shop, LocalDb::Ingredients::Include, LocalDb::WithRaw::No))
            ids.push_back(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    }

    local_core::LocalOrder sale(const QString &id)
    {
        local_core::LocalOrder o;
        o.id = id;
        o.shopId = shop;
        o.dateMs = clock.nowMs();
        o.status = q("completed");
        o.paymentMethod = q("cash");
        o.finalAmount = 1000.0 * double(1 + rng->bounded(9));
        o.items = {{q("p0"), q("ຊາ"), 1, o.finalAmount, 400}};
        o.raw = Json{{"id", id.toStdString()}, {"finalAmount", o.finalAmount}};
        return o;
    }

    // The labels of a product's variants as this device holds them.
    QStringList variantLabels(Device &d, const QString &product)
    {
        QStringList out;
        const Json raw = Json::parse(d.db->catalogue().productRow(shop, product)->at("raw_json").get<std::string>());
        for (const Json &v : raw.value("variants", Json::array()))
            out << QString::fromStdString(v.value("size", std::string()));
        return out;
    }
    std::map<std::pair<QString, QString>, double> variantStocks(Device &d)
    {
        std::map<std::pair<QString, QString>, double> out;
        for (const QString &id : localProducts(d)) {
            const Json raw = Json::parse(d.db->catalogue().productRow(shop, id)->at("raw_json").get<std::string>());
            for (const Json &v : raw.value("variants", Json::array()))
                out[{id, QString::fromStdString(v.value("size", std::string()))}] = v.value("stock", 0.0);
        }
        return out;
    }

    void stockChange(Device &d, const QString &product, qint64 delta, bool applyLocally)
    {
        if (applyLocally)
            d.db->catalogue().applyStockDeltaLocal(shop, product, double(delta));
        d.db->outbox().enqueueStockDelta(shop, product, double(delta));
        issuedStock[product] += delta;
        ++issuedMoves;
    }

    void write(Device &d, quint32 roll)
    {
        const int n = ++written; // unique across the run: it names new sales and products
        if (roll < 26) {
            const QString id = d.name + QStringLiteral("-o%1").arg(n);
            d.db->orders().saveSale(sale(id));
            created.insert(id);
            log << q("sale ") + id;
        } else if (roll < 36) {
            const auto ids = localOrders(d);
            if (ids.empty())
                return;
            const QString id = chance(50) ? ids.front() : pick(ids);
            const char *statuses[] = {"paid", "voided", "completed", "served"};
            d.db->orders().updateOrderFields(shop, id, Json{{"status", statuses[rng->bounded(4)]}, {"note", n}});
            log << q("update ") + id;
        } else if (roll < 40) {
            const auto ids = localOrders(d);
            if (ids.empty())
                return;
            const QString id = pick(ids);
            d.db->orders().deleteOrder(shop, id);
            deleted.insert(id);
            log << q("delete ") + id;
        } else if (roll < 48) {
            const QString id = QStringLiteral("m%1").arg(rng->bounded(5));
            Json data = {{"name", QStringLiteral("%1-%2").arg(d.name).arg(n).toStdString()}};
            if (chance(50))
                data["phone"] = n;
            d.db->documents().putDoc(shop, q("members"), id, data, chance(50) ? LocalDb::Merge::Yes : LocalDb::Merge::No);
            log << q("put ") + id;
        } else if (roll < 50) {
            const QString id = QStringLiteral("m%1").arg(rng->bounded(5));
            d.db->documents().deleteDoc(shop, q("members"), id);
            log << q("deldoc ") + id;
        } else if (roll < 64) {
            // Tallies only ever grow by increments: their totals are known exactly.
            const QString id = QStringLiteral("t%1").arg(rng->bounded(3));
            const qint64 delta = 1 + rng->bounded(5);
            d.db->documents().incDocField(shop, q("tallies"), id, q("n"), Json(delta));
            issuedTally[id] += delta;
            ++issuedIncrements;
            log << q("inc ") + id;
        } else if (roll < 70) {
            const QString id = d.name + QStringLiteral("-p%1").arg(n);
            local_core::LocalProduct p;
            p.shopId = shop;
            p.id = id;
            p.name = q("Item ") + id;
            p.stock = rng->bounded(20);
            p.raw = Json{{"id", id.toStdString()}, {"name", p.name.toStdString()}, {"stock", p.stock}};
            if (chance(30)) { // sold by size: each size's stock moves on its own
                p.raw["variants"] = Json::array({Json{{"size", "M"}, {"stock", 0}}, Json{{"size", "L"}, {"stock", 0}}});
                for (const char *size : {"M", "L"})
                    issuedVariantStock[{id, q(size)}] += 0;
            }
            d.db->catalogue().upsertProduct(p);
            Json raw = p.raw;
            raw.erase("stock");
            d.db->outbox().enqueueDocPut(shop, q("products"), id, raw);
            if (p.stock != 0)
                stockChange(d, id, p.stock, false);
            log << q("product ") + id;
        } else if (roll < 92) {
            const auto ids = localProducts(d);
            if (ids.empty())
                return;
            const QString id = pick(ids);
            const qint64 delta = qint64(rng->bounded(9)) - 4;
            if (delta == 0)
                return;
            const QStringList labels = variantLabels(d, id);
            if (!labels.isEmpty() && chance(70)) {
                const QString label = labels[int(rng->bounded(quint32(labels.size())))];
                d.db->catalogue().applyVariantStockDeltaLocal(shop, id, label, double(delta));
                d.db->outbox().enqueueStockDelta(shop, id, double(delta), label);
                issuedVariantStock[{id, label}] += delta;
                ++issuedMoves;
                log << QStringLiteral("variant %1 %2 %3").arg(id, label).arg(delta);
                return;
            }
            stockChange(d, id, delta, true);
            log << QStringLiteral("stock %1 %2").arg(id).arg(delta);
        } else {
            const auto ids = localProducts(d);
            if (ids.empty())
                return;
            const QString id = pick(ids);
            const Json row = *d.db->catalogue().productRow(shop, id);
            local_core::LocalProduct p;
            p.shopId = shop;
            p.id = id;
            p.name = QStringLiteral("Renamed %1").arg(n);
            p.stock = row["stock"].get<qint64>();
            p.sortOrder = row["sort_order"].get<qint64>();
            p.raw = Json{{"id", id.toStdString()}, {"name", p.name.toStdString()}};
            const Json stored = Json::parse(row["raw_json"].get<std::string>());
            if (stored.contains("variants"))
                p.raw["variants"] = stored["variants"];
            d.db->catalogue().upsertProduct(p);
            d.db->outbox().enqueueDocPut(shop, q("products"), id, p.raw);
            log << q("rename ") + id;
        }
    }

    // --- The end --------------------------------------------------------------------------

    void settle()
    {
        server.clearFaults();
        log << q("settle");
        for (Device &d : devices)
            connect(d, kSettleTimeoutMs);
        for (int round = 0; round < 10; ++round) {
            bool idle = true;
            for (Device &d : devices) {
                for (int i = 0; i < 40 && d.db->outbox().outboxCount() > 0; ++i)
                    drain(d);
                EXPECT_EQ(d.db->outbox().outboxCount(), 0) << d.name.toStdString();
            }
            for (Device &d : devices) {
                local_core::PullReport r;
                int calls = 0;
                do {
                    r = testsupport::run(d.engine->pull(shop));
                    if (r.applied > 0)
                        idle = false;
                } while ((r.more || r.message) && ++calls < 20);
            }
            if (idle)
                return;
        }
        ADD_FAILURE() << "did not settle";
    }

    // Every record of `collection` the shop holds on the server, oldest first.
    std::vector<Json> serverRecords(const char *collection)
    {
        std::vector<Json> out;
        for (int page = 1;; ++page) {
            const QString path = QStringLiteral("/api/collections/%1/records?perPage=500&sort=created,id&page=%2")
                                         .arg(q(collection))
                                         .arg(page);
            const base::HttpReply r = server.get(path, owner.token);
            EXPECT_EQ(r.status, 200) << r.body.toStdString();
            const std::optional<Json> j = r.json();
            if (!j)
                return out;
            for (const Json &item : (*j)["items"])
                out.push_back(item);
            if ((*j)["items"].size() < 500)
                return out;
        }
    }
    static Json payloadOf(const Json &record)
    {
        return Json::parse(record.value("payload", std::string("{}")));
    }

    quint64 seed;
    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    QString shop;
    base::ManualClock clock{1735689600000};
    std::unique_ptr<base::SeededRandom> rng;
    std::vector<Device> devices;
    std::array<int, 2> kills{};
    int signOutAt = 0;
    int forbidden = 0;
    int written = 0;
    std::set<QString> created, deleted;
    std::map<QString, qint64> issuedTally, issuedStock;
    std::map<std::pair<QString, QString>, double> issuedVariantStock;
    int issuedMoves = 0;
    int issuedIncrements = 0;
    QStringList log;
};

TEST_P(RandomServerSync, ThreeDevicesConvergeThroughFaultsAndRestarts)
{
    for (int n = 0; n < kSteps; ++n) {
        clock.advance(qint64(rng->bounded(3000)) - 500); // now and then the clock goes back
        step(n);
    }
    settle();

    // Sales: every one not deleted is on the server once, and on every device as there.
    std::map<QString, Json> live;
    std::map<QString, int> copies;
    for (const Json &r : serverRecords("orders")) {
        const QString uid = QString::fromStdString(r.value("order_uid", std::string()));
        ++copies[uid];
        if (r.value("deleted", Json()) != Json(true))
            live[uid] = payloadOf(r);
    }
    for (const auto &[uid, n] : copies)
        EXPECT_EQ(n, 1) << uid.toStdString();
    std::set<QString> expected, onServer;
    std::set_difference(created.begin(), created.end(), deleted.begin(), deleted.end(),
            std::inserter(expected, expected.end()));
    for (const auto &[uid, payload] : live)
        onServer.insert(uid);
    EXPECT_EQ(onServer, expected);
    EXPECT_GT(onServer.size(), 20u);
    for (Device &d : devices) {
        SCOPED_TRACE(d.name.toStdString());
        std::set<QString> local;
        for (const QString &id : localOrders(d)) {
            local.insert(id);
            const auto order = d.db->orders().orderById(id);
            ASSERT_TRUE(order);
            if (live.count(id))
                EXPECT_EQ(order->at("status"), live[id]["status"]) << id.toStdString();
        }
        EXPECT_EQ(local, onServer);
        EXPECT_EQ(d.db->orders().unsyncedOrders(), 0);
    }

    // Increments: each tally is the sum of what was added, on the server and every device.
    // On the server a tally is its base plus its ledger, one record per increment made.
    std::map<QString, Json> members, tallies, products;
    std::map<QString, qint64> ledger;
    int entries = 0;
    for (const Json &r : serverRecords("docs")) {
        if (r.value("kind", std::string()) == "inc") {
            const std::string of = r.value("inc_of", std::string());
            ledger[QString::fromStdString(of.substr(of.rfind('/') + 1))] += r.value("delta", qint64(0));
            ++entries;
            continue;
        }
        if (r.value("deleted", Json()) == Json(true))
            continue;
        const QString col = QString::fromStdString(r.value("col", std::string()));
        const QString id = QString::fromStdString(r.value("doc_id", std::string()));
        (col == q("tallies") ? tallies : col == q("members") ? members : products)[id] = payloadOf(r);
    }
    ASSERT_FALSE(issuedTally.empty());
    EXPECT_EQ(entries, issuedIncrements);
    for (const auto &[id, total] : issuedTally) {
        EXPECT_EQ(ledger[id], total) << id.toStdString();
        // The document's own payload is a copy kept for readers of the server; with no
        // If-Match a copy written late may stand until the next increment mends it.
        if (!std::get<1>(GetParam()))
            EXPECT_EQ(tallies[id]["n"], total) << id.toStdString();
        for (Device &d : devices)
            EXPECT_EQ(d.db->documents().doc(shop, q("tallies"), id).value_or(Json::object())["n"], total)
                    << d.name.toStdString() << " " << id.toStdString();
    }

    // Stock: one movement per change made, none twice; every device holds the server's sum.
    const std::vector<Json> moves = serverRecords("stock_moves");
    std::set<std::string> keys;
    std::map<QString, qint64> serverStock;
    std::map<std::pair<QString, QString>, double> serverVariantStock;
    for (const Json &m : moves) {
        keys.insert(m.value("movementKey", std::string()));
        const QString product = QString::fromStdString(m.value("product", std::string()));
        const QString variant = QString::fromStdString(m.value("variant", std::string()));
        if (variant.isEmpty())
            serverStock[product] += qint64(m.value("delta", 0.0));
        else
            serverVariantStock[{product, variant}] += m.value("delta", 0.0);
    }
    EXPECT_EQ(int(moves.size()), issuedMoves);
    EXPECT_EQ(keys.size(), moves.size());
    EXPECT_EQ(serverStock, issuedStock);
    for (Device &d : devices) {
        SCOPED_TRACE(d.name.toStdString());
        std::map<QString, Json> memberDocs;
        for (Json doc : d.db->documents().docs(shop, q("members"))) {
            const QString id = QString::fromStdString(doc["id"].get<std::string>());
            doc.erase("id");
            memberDocs[id] = doc;
        }
        EXPECT_EQ(memberDocs, members);
        std::set<QString> productIds;
        for (const Json &row : d.db->catalogue().products(shop, LocalDb::Ingredients::Include)) {
            const QString id = QString::fromStdString(row["id"].get<std::string>());
            productIds.insert(id);
            EXPECT_EQ(row["name"], products[id]["name"]) << id.toStdString();
            EXPECT_EQ(row["stock"].get<double>(), double(serverStock[id])) << id.toStdString();
        }
        std::set<QString> serverProducts;
        for (const auto &[id, payload] : products)
            serverProducts.insert(id);
        EXPECT_EQ(productIds, serverProducts);
        // Variants sold on several devices: each size holds the sum of its own changes.
        for (const auto &[key, stock] : variantStocks(d)) {
            const auto issued = issuedVariantStock.find(key);
            ASSERT_NE(issued, issuedVariantStock.end()) << key.first.toStdString();
            EXPECT_EQ(stock, issued->second) << key.first.toStdString() << " " << key.second.toStdString();
        }
    }
    for (const auto &[key, stock] : serverVariantStock)
        EXPECT_EQ(stock, issuedVariantStock[key]) << key.first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomServerSync,
        testing::Combine(testing::Values(quint64(7), quint64(31), quint64(59)), testing::Bool()),
        [](const auto &info) {
            return "Seed" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Field" : "Full");
        });

} // namespace
