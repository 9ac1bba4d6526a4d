// Two devices of one shop write locally, push and pull at random against one server that
// refuses, times out after applying, answers twice and fails fetches. When the faults stop
// and both have synchronised, the devices and the server hold the same orders, documents,
// products and stock; no sale is lost and none doubled. Seeded, so a failure repeats.

#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/orders_store.h"
#include "local_core/store/outbox_store.h"

#include <QDir>

#include <set>

#include "sync_fixture.h"

using namespace storetest;
using Fault = storetest::InMemoryTarget::Fault;
using local_core::LocalDb;

namespace {

// One simulated device. The members sit behind pointers, so the addresses handed to the database
// and engine stay good when the Device moves into the vector; destruction runs engine, database,
// then random source, the reverse of how they are built.
struct Device
{
    QString name;
    std::unique_ptr<base::SeededRandom> random;
    std::unique_ptr<LocalDb> db;
    std::unique_ptr<local_core::SyncEngine> engine;
};

class TwoDevices : public testsupport::TempDirTest, public testing::WithParamInterface<quint64>
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // This generator picks the steps and the faults. Each device gets its own for its
        // database, seeded apart: seed 11 gives 110 and 111.
        rng = std::make_unique<base::SeededRandom>(GetParam());
        for (int i = 0; i < 2; ++i) {
            Device d;
            d.name = QStringLiteral("dev%1").arg(i);
            d.random = std::make_unique<base::SeededRandom>(GetParam() * 10 + quint64(i));
            d.db = LocalDb::open(path(d.name + q(".db")), clock, *d.random);
            // Power-cut durability is not under test here; this keeps the run short.
            d.db->database().exec("PRAGMA synchronous = OFF");
            d.engine = std::make_unique<local_core::SyncEngine>(*d.db, target);
            devices.push_back(std::move(d));
        }
        // At most two refusals per job (five would park it, which takes a person to clear).
        target.setFaultChooser([this](const QString &op, const Json &payload) {
            // One roll is cut into bands: 0 to 9 is retryable, 10 to 17 applies and times out, 18
            // to 22 answers twice, 23 to 26 may refuse for good, and the rest succeed.
            const quint32 roll = rng->bounded(100);
            if (roll < 10)
                return Fault::Retryable;
            if (roll < 18)
                return Fault::TimeoutAfterApply;
            if (roll < 23)
                return Fault::Twice;
            // The count is kept per operation and payload and rises only when the roll lands in
            // this band. It reads 0, then 1, and both refuse; the third time it reads 2 and the
            // push goes through.
            if (roll < 27 && refusals[op + QString::fromStdString(payload.dump())]++ < 2)
                return Fault::Permanent;
            return Fault::None;
        });
    }

    bool chance(quint32 percent) { return rng->bounded(100) < percent; }
    template <typename T> const T &pick(const std::vector<T> &v)
    {
        // The list must not be empty; callers check that first.
        return v[rng->bounded(quint32(v.size()))];
    }
    // Half the time the newest order: changes to a sale come soon after it, often before
    // its create has reached the server.
    QString pickOrder(Device &d)
    {
        local_core::OrderFilter newest;
        newest.limit = 1;
        const auto rows = d.db->orders().ordersRaw(q("s1"), newest);
        if (!rows.empty() && chance(50))
            return QString::fromStdString(rows[0]["id"].get<std::string>());
        const auto ids = localOrders(d);
        return ids.empty() ? QString() : pick(ids);
    }

    std::vector<QString> localOrders(Device &d)
    {
        local_core::OrderFilter all;
        all.limit = -1;
        std::vector<QString> ids;
        for (const Json &row : d.db->orders().ordersRaw(q("s1"), all))
            ids.push_back(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    }
    std::vector<QString> localProducts(Device &d)
    {
        std::vector<QString> ids;
        for (const Json &row :
                d.db->catalogue().products(q("s1"), LocalDb::Ingredients::Include, LocalDb::WithRaw::No))
            ids.push_back(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    }

    // Does one random thing on one device: 73 in 100 a local write, 15 a drain, 12 a pull. The
    // roll is handed on to write(), whose own bands cover exactly 0 to 72.
    void step()
    {
        Device &d = devices[rng->bounded(2)];
        const quint32 roll = rng->bounded(100);
        if (roll < 73) {
            write(d, roll);
        } else if (roll < 88) {
            if (chance(60)) {
                testsupport::run(d.engine->drain());
                log << q("drain ") + d.name;
                return;
            }
            // Local writes and a pull while the pass's first push is on its way.
            target.hold();
            // The pass is started but not awaited, so the writes below land in the outbox while it
            // is reading from it.
            auto pass = d.engine->drain();
            const int writes = int(rng->bounded(4));
            for (int i = 0; i < writes; ++i)
                write(d, rng->bounded(73));
            if (chance(30))
                testsupport::run(d.engine->pull(q("s1")));
            // The release has to come before the pass is awaited, since the pass cannot end while
            // its push is held.
            target.release();
            testsupport::run(std::move(pass));
            log << q("drain with writes ") + d.name;
        } else {
            // Lets 0 to 2 fetches through and then fails one, so a pull can break off at its start
            // or between pages.
            if (chance(15))
                target.failNextFetches(
                        local_core::SyncFailureKind::retryable, 1, int(rng->bounded(3)));
            testsupport::run(d.engine->pull(q("s1")));
            log << q("pull ") + d.name;
        }
    }

    // Makes one local change picked by the roll, from 0 to 72. The number n is used up even when a
    // branch returns early for want of a row, so ids may have gaps but never repeat.
    void write(Device &d, quint32 roll)
    {
        const int n = ++written; // unique across the run: it names new sales and products
        const QString shop = q("s1");
        if (roll < 22) {
            const QString id = d.name + QStringLiteral("-o%1").arg(n);
            auto o = sale(id, clock.nowMs(), 1 + int(rng->bounded(3)));
            d.db->orders().saveSale(o);
            created.insert(id);
            log << q("sale ") + id;
        } else if (roll < 32) {
            const QString id = pickOrder(d);
            if (id.isEmpty())
                return;
            const char *statuses[] = {"paid", "voided", "completed", "served"};
            // The note carries n, so two updates that pick the same status still differ and a lost
            // or reordered one shows.
            d.db->orders().updateOrderFields(
                    shop, id, Json{{"status", statuses[rng->bounded(4)]}, {"note", n}});
            log << q("update ") + id;
        } else if (roll < 37) {
            const QString id = pickOrder(d);
            if (id.isEmpty())
                return;
            d.db->orders().deleteOrder(shop, id);
            // The other device may still hold this order and go on updating it. The final check
            // expects created minus deleted, so a delete has to win over such updates.
            deleted.insert(id);
            log << q("delete ") + id;
        } else if (roll < 45) {
            // Only six member ids exist, m0 to m5, shared by both devices, so that their puts,
            // deletes and increments collide.
            const QString id = QStringLiteral("m%1").arg(rng->bounded(6));
            const bool merge = chance(50);
            Json data = {{"name", QStringLiteral("%1-%2").arg(d.name).arg(n).toStdString()}};
            if (chance(50))
                data["phone"] = n;
            d.db->documents().putDoc(
                    shop, q("members"), id, data, merge ? LocalDb::Merge::Yes : LocalDb::Merge::No);
            log << q("put ") + id;
        } else if (roll < 48) {
            const QString id = QStringLiteral("m%1").arg(rng->bounded(6));
            d.db->documents().deleteDoc(shop, q("members"), id);
            log << q("deldoc ") + id;
        } else if (roll < 56) {
            const QString id = QStringLiteral("m%1").arg(rng->bounded(6));
            d.db->documents().incDocField(
                    shop, q("members"), id, q("points"), Json(qint64(1 + rng->bounded(5))));
            log << q("inc ") + id;
        } else if (roll < 60) {
            const QString id = d.name + QStringLiteral("-p%1").arg(n);
            const qint64 start = rng->bounded(20);
            auto p = product(id, q("Item ") + id, start);
            d.db->catalogue().upsertProduct(p);
            // Stock is left out of the product document because it travels as movements. If the
            // document carried it too, there would be two sources for one figure.
            Json raw = p.raw;
            raw.erase("stock");
            d.db->outbox().enqueueDocPut(shop, q("products"), id, raw);
            // The local row already holds the starting stock, so only the server needs this
            // movement; zero needs none.
            if (start != 0)
                d.db->outbox().enqueueStockDelta(shop, id, double(start));
            log << q("product ") + id;
        } else if (roll < 70) {
            const auto ids = localProducts(d);
            if (ids.empty())
                return;
            const QString id = pick(ids);
            // The draw of 0 to 8 becomes -4 to 4. A zero would be no movement and is skipped.
            const double delta = double(qint64(rng->bounded(9)) - 4);
            if (delta == 0)
                return;
            // The local change and the queued movement belong together: with only one of them,
            // this device and the server's total would differ by delta at the end.
            d.db->catalogue().applyStockDeltaLocal(shop, id, delta);
            d.db->outbox().enqueueStockDelta(shop, id, delta);
            log << q("stock ") + id;
        } else if (roll < 73) {
            const auto ids = localProducts(d);
            if (ids.empty())
                return;
            const QString id = pick(ids);
            const Json row = *d.db->catalogue().productRow(shop, id);
            // product() builds a whole new product, so the current stock and sort order are
            // carried over and the rename changes the name alone.
            auto p = product(id, QStringLiteral("Renamed %1").arg(n), row["stock"].get<qint64>());
            p.sortOrder = row["sort_order"].get<qint64>();
            d.db->catalogue().upsertProduct(p);
            Json raw = p.raw;
            raw.erase("stock");
            d.db->outbox().enqueueDocPut(shop, q("products"), id, raw);
            log << q("rename ") + id;
        }
    }

    // Brings both devices and the server to rest. Each round empties both outboxes and then pulls
    // on both, so a pull sees what the other device has just pushed. It ends after a round in
    // which no pull applied anything, and fails after 20 rounds.
    void settle()
    {
        target.setFaultChooser({});
        // A count of 0 clears a fetch failure that a step armed and no fetch has used up.
        target.failNextFetches(local_core::SyncFailureKind::retryable, 0);
        for (int round = 0; round < 20; ++round) {
            bool idle = true;
            for (Device &d : devices) {
                // One pass need not empty the queue, so it is repeated, but at most 50 times, so a
                // stuck job fails the check below instead of hanging the run.
                for (int i = 0; i < 50 && d.db->outbox().outboxCount() > 0; ++i)
                    testsupport::run(d.engine->drain());
                EXPECT_EQ(d.db->outbox().outboxCount(), 0) << d.name.toStdString();
            }
            for (Device &d : devices) {
                local_core::PullReport r;
                do {
                    // Repeats while pages remain or the pull reports a message, so a pull that
                    // broke off is not taken for a quiet one.
                    r = testsupport::run(d.engine->pull(q("s1")));
                    if (r.applied > 0)
                        idle = false;
                } while (r.more || r.message);
            }
            if (idle)
                return;
        }
        ADD_FAILURE() << "did not settle";
    }

    base::ManualClock clock{1735689600000};
    InMemoryTarget target;
    std::unique_ptr<base::SeededRandom> rng;
    // Declared after the clock, the target and rng, so the devices are destroyed before the things
    // their engines and databases were given.
    std::vector<Device> devices;
    std::map<QString, int> refusals;
    std::set<QString> created, deleted;
    QStringList log;
    int written = 0;
};

TEST_P(TwoDevices, ConvergeAfterFaultySync)
{
    for (int n = 0; n < 500; ++n) {
        // The step is -500 to 2499 ms.
        clock.advance(qint64(rng->bounded(3000)) - 500); // now and then the clock goes back
        step();
    }
    settle();
    SCOPED_TRACE("seed " + std::to_string(GetParam()) + ", last steps: "
            + log.mid(std::max<qsizetype>(0, log.size() - 30)).join(q("; ")).toStdString());

    // Orders: every sale not deleted is on the server and on both devices, once, the same.
    std::set<QString> live;
    // The server keeps a deleted order as a flagged entry, so those are left out before comparing.
    for (const auto &[uid, o] : target.orders()) {
        if (!o.deleted)
            live.insert(uid);
    }
    std::set<QString> expected;
    // set_difference needs sorted input, which std::set gives.
    std::set_difference(created.begin(), created.end(), deleted.begin(), deleted.end(),
            std::inserter(expected, expected.end()));
    EXPECT_EQ(live, expected);
    // Guards against a run that made next to no sales and would pass with nothing compared.
    EXPECT_GT(live.size(), 10u);
    auto ordersOf = [](Device &d) {
        std::map<QString, std::string> out;
        // Folds each order and its item lines into one text, so a plain map comparison finds any
        // difference in status, amount, synced flag, raw JSON or items.
        base::Statement st(d.db->database().handle(),
                "SELECT o.id, o.status || '|' || o.final_amount || '|' || o.synced || '|' || "
                "o.raw_json"
                " || '|' || (SELECT group_concat(i.line_no || i.name || i.qty, ',') FROM "
                "order_items i"
                " WHERE i.order_id = o.id) FROM orders o");
        while (st.step())
            out.emplace(st.text(0), st.textStd(1));
        return out;
    };
    const auto first = ordersOf(devices[0]);
    EXPECT_EQ(first, ordersOf(devices[1]));
    std::set<QString> local;
    for (const auto &[id, row] : first) {
        local.insert(id);
        // Checking the first device against the server is enough, since the two devices were
        // compared above.
        EXPECT_EQ(devices[0].db->orders().orderById(id)->at("status"),
                target.orders().at(id).payload["status"])
                << id.toStdString();
    }
    EXPECT_EQ(local, live);

    // Documents (members) and products, with their stock.
    std::map<QString, Json> serverMembers, serverProducts;
    for (const auto &[uid, doc] : target.docs()) {
        if (doc.deleted)
            continue;
        (doc.col == q("products") ? serverProducts : serverMembers)[doc.docId] = doc.payload;
    }
    for (Device &d : devices) {
        SCOPED_TRACE(d.name.toStdString());
        std::map<QString, Json> members;
        // Taken by value because the id is removed: the local result carries it inside the
        // document, while the server's payload is keyed by it.
        for (Json doc : d.db->documents().docs(q("s1"), q("members"))) {
            const QString id = QString::fromStdString(doc["id"].get<std::string>());
            doc.erase("id");
            members[id] = doc;
        }
        EXPECT_EQ(members, serverMembers);
        std::set<QString> products;
        for (const Json &row : d.db->catalogue().products(q("s1"), LocalDb::Ingredients::Include)) {
            const QString id = QString::fromStdString(row["id"].get<std::string>());
            products.insert(id);
            // A product the server lacks shows up here as a name mismatch, because the lookup adds
            // an empty entry for it.
            EXPECT_EQ(row["name"], serverProducts[id]["name"]);
            EXPECT_EQ(row["stock"].get<double>(), target.stockOf(q("s1"), id)) << id.toStdString();
        }
        std::set<QString> onServer;
        for (const auto &[id, payload] : serverProducts)
            onServer.insert(id);
        EXPECT_EQ(products, onServer);
        EXPECT_EQ(d.db->orders().unsyncedOrders(), 0);
    }
}

// Each seed becomes a test of its own, named for example Seed11, so a failing one can be run
// alone.
INSTANTIATE_TEST_SUITE_P(Seeds, TwoDevices,
        testing::Values(11u, 23u, 47u, 101u, 202u, 303u, 404u, 505u),
        [](const auto &info) { return "Seed" + std::to_string(info.param); });

} // namespace
