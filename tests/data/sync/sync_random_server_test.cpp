// Three devices of one shop write locally, push, pull and recount their stock at random
// against the real stand-in server, which meanwhile answers 500 and 400, stores writes and
// drops their replies, holds replies past the devices' time-out and is killed (SIGKILL) and
// started again twice; one device signs out and in again. When the faults stop and every
// device has synchronised, no sale, increment or stock movement is lost or doubled and every
// device holds the server's stock. It runs against the stand-in as it is by default and with
// --contract field, where the server keeps no write keys and honours no If-Match, as the
// shops' own servers. Seeded: a failure prints its seed and the last steps.
//
// Beside the raw writes, the devices run the back office's own operations on their stores
// through the repository: delivery payments, rent collections, document numbers, debt payments
// in cash and crop entries, all into one shift opened before the run. At the end each is there
// once: a delivery paid once (at times on two counters neither of which had heard of the
// other's payment) and its goods' stock taken once, a rent period charged once
// whichever receipts hold it, every document stored once with its number, every debt payment
// in the ledger, the balance and the shift's cash, every crop entry in the session; and every
// device's shift totals and closed shift agree with the bills it stores.

#include "base/clock.h"
#include "support/money_values.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "core/agri/crop_session.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/money/shop_finance.h"
#include "core/rent/rent_payment.h"
#include "core/sale/cart_item.h"
#include "data/agri/crop_session_book.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/documents/doc_numbers_api.h"
#include "data/documents/doc_store.h"
#include "data/membership/member_book.h"
#include "data/orders/delivery_orders.h"
#include "data/rent/rent_book.h"
#include "data/shift/shift_book.h"
#include "data/shift/shift_totals.h"
#include "data/store/pos_repository.h"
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
    // The device's store, opened without sync links: the run drives its sync itself, over
    // the repository's own store.
    std::unique_ptr<data::PosRepository> root;
    data::PosRepository *repo = nullptr; // the shop's repository
    std::unique_ptr<core::FirebaseFirestore> facade; // the crop book's documents
    LocalDb *db = nullptr;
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
            d.root = testsupport::run(data::PosRepository::open(
                    {&clock, d.random.get(), nullptr, {}}, path(d.name + q(".db"))));
            d.repo = &d.root->forShop(shop);
            d.db = &d.root->localDb();
            d.facade = std::make_unique<core::FirebaseFirestore>();
            d.facade->useBackend(std::make_shared<data::RepoFsBackend>(*d.root, finance));
            // Power-cut durability is not under test here; this keeps the run short.
            d.db->database().exec("PRAGMA synchronous = OFF");
            d.token = i == 0 ? owner.token : server.signIn(owner.email, owner.password).token;
            devices.push_back(std::move(d));
            connect(devices.back(), kTimeoutMs);
        }
        kills = {50 + int(rng->bounded(80)), 150 + int(rng->bounded(80))};
        signOutAt = 100 + int(rng->bounded(100));
        openBackOffice();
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
            d.facade.reset();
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
            if (chance(20))
                backOffice(d);
            else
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
    // The raw sales of the run, which its updates and deletes pick from: the back office's
    // bills change only through its own operations.
    std::vector<QString> ownSales(Device &d)
    {
        std::vector<QString> ids;
        for (const QString &id : localOrders(d))
            if (id.startsWith(q("dev")))
                ids.push_back(id);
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
            const auto ids = ownSales(d);
            if (ids.empty())
                return;
            const QString id = chance(50) ? ids.front() : pick(ids);
            const char *statuses[] = {"paid", "voided", "completed", "served"};
            d.db->orders().updateOrderFields(shop, id, Json{{"status", statuses[rng->bounded(4)]}, {"note", n}});
            log << q("update ") + id;
        } else if (roll < 40) {
            const auto ids = ownSales(d);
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

    // --- The back office -------------------------------------------------------------------

    static constexpr int kDeliveries = 4;
    static constexpr double kDeliveryAmount = 30000;
    static constexpr qint64 kRent = 300000;
    static constexpr double kDebt = 100000;
    static inline const char *const kTenants[] = {"tnA", "tnB"};
    static inline const char *const kDebtors[] = {"debtor0", "debtor1"};

    static core::Tenant tenant(const char *id)
    {
        core::Tenant t;
        t.id = q(id);
        t.stall = q(id).toUpper();
        t.rate = kRent;
        t.period = core::RentPeriod::Month;
        t.start = q("2024-12-01");
        return t;
    }
    static QString deliveryId(int i) { return QStringLiteral("DLV-%1").arg(i); }
    // The goods every delivery order sells, whose stock the payment takes.
    static inline const char *const kGoods = "goods";
    static constexpr qint64 kGoodsStock = 100;
    static constexpr qint64 kDeliveryQty = 2;
    static core::Product goods()
    {
        core::Product p(q(kGoods), q("Goods"), testmoney::money(kDeliveryAmount / double(kDeliveryQty), "LAK"), q("Goods"), QString());
        p.trackStock = true;
        p.stock = kGoodsStock;
        return p;
    }

    data::DocNumberSource numbersOf(const Device &d)
    {
        data::ServerAccess access;
        access.url = [url = server.baseUrl()] { return url; };
        access.token = [token = d.token] { return std::optional<QString>(token); };
        return data::docNumbersFromServer(access, kTimeoutMs);
    }
    data::DocStore docStore(Device &d) { return data::DocStore(*d.repo, clock, numbersOf(d)); }

    // Before the faults: the first device opens the shift and the crop session, stores the
    // debts, tenants and delivery orders; every device then holds them and a block of
    // document numbers.
    void openBackOffice()
    {
        Device &first = devices.front();
        data::PosRepository &shopRepo = *first.repo;
        openMs = clock.nowMs();
        shiftId = data::ShiftBook(shopRepo).open({{"isOpen", true}, {"startCash", 0}, {"openedBy", "Noy"}});
        for (const char *id : kDebtors) {
            shopRepo.documents().setDoc(data::MemberBook::kMembers, q(id), Json{{"name", id}, {"phone", "020"}, {"points", 0}});
            shopRepo.documents().incField(data::MemberBook::kMembers, q(id), q("balance"), Json(kDebt));
        }
        for (const char *id : kTenants)
            data::RentBook(shopRepo).saveTenant(tenant(id));
        {
            local_core::LocalProduct p;
            p.shopId = shop;
            p.id = q(kGoods);
            p.name = q("Goods");
            p.trackStock = true;
            p.stock = kGoodsStock;
            p.raw = Json{{"id", kGoods}, {"name", "Goods"}, {"trackStock", true}};
            first.db->catalogue().upsertProduct(p);
            first.db->outbox().enqueueDocPut(shop, q("products"), p.id, p.raw);
            stockChange(first, p.id, kGoodsStock, false);
        }
        for (int i = 0; i < kDeliveries; ++i) {
            const QString id = deliveryId(i);
            const Json order = {{"id", id.toStdString()}, {"orderType", "Delivery"},
                    {"status", "Pending"}, {"paymentMethod", "Pending"},
                    {"finalAmount", kDeliveryAmount}, {"totalAmount", kDeliveryAmount},
                    {"dateMs", clock.nowMs()},
                    {"items",
                            Json::array(
                                    {core::CartItem(goods(), QString(), QString(), {}, kDeliveryQty,
                                            base::Money::fromDouble(
                                                    kDeliveryAmount, core::ShopCurrency::kip))
                                                    .toJson()})}};
            shopRepo.orders().saveOrderMap(order);
            created.insert(id);
        }
        cropSession = testsupport::run(data::CropSessionBook(*first.facade, shop, clock).open(q("Noy"), core::CropBuckets()));
        for (int i = 0; i < 10 && first.db->outbox().outboxCount() > 0; ++i)
            drain(first);
        ASSERT_EQ(first.db->outbox().outboxCount(), 0);
        for (Device &d : devices) {
            pull(d);
            if (&d != &first)
                ASSERT_EQ(data::ShiftBook(*d.repo).openShiftId(), shiftId) << d.name.toStdString();
            data::DocStore numbers = docStore(d);
            testsupport::run(numbers.reserveNumbers());
            ASSERT_GT(numbers.numbersLeft(core::DocType::invoice), 0) << d.name.toStdString();
        }
    }

    void backOffice(Device &d)
    {
        const int n = ++written;
        const QString by = d.name;
        switch (rng->bounded(5)) {
        case 0: { // a delivery paid in cash, maybe one another counter paid already
            const QString id = deliveryId(int(rng->bounded(kDeliveries)));
            // At times a second counter, not having heard of this payment, takes it too.
            std::vector<Device *> payers{&d};
            if (chance(50))
                payers.push_back(&devices[(std::size_t(&d - devices.data()) + 1 + rng->bounded(kDevices - 1)) % kDevices]);
            for (Device *payer : payers) {
                try {
                    data::DeliveryOrders(*payer->repo, payer->name, shiftId).pay(id, q("Cash"), core::ShopCurrency::kip);
                    // Its stock moves once in the shop, however many counters took the payment.
                    if (deliveriesPaid.insert(id).second) {
                        issuedStock[q(kGoods)] -= kDeliveryQty;
                        ++issuedMoves;
                    } else {
                        ++deliveriesPaidAgain;
                    }
                    log << q("deliver ") + id + q(" on ") + payer->name;
                } catch (const base::Error &e) {
                    log << q("deliver ") + id + q(" refused on ") + payer->name + q(": ") + e.message();
                }
            }
            return;
        }
        case 1: { // rent: one to three months from a random month on, maybe overlapping
            const core::Tenant t = tenant(kTenants[rng->bounded(2)]);
            const int from = 1 + int(rng->bounded(6));
            QStringList keys;
            for (int m = from, count = 1 + int(rng->bounded(3)); m < from + count && m <= 6; ++m)
                keys << QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0'));
            try {
                const core::RentPayment p = data::RentBook(*d.repo).collect(t, keys, q("Cash"), by, shiftId, core::ShopCurrency::kip);
                for (const QString &k : p.periods)
                    rentCollected[t.id].insert(k);
                for (const QString &sale : p.sales())
                    created.insert(sale);
                log << q("rent ") + t.id + q(" ") + keys.join(u',') + q(" on ") + d.name;
            } catch (const base::Error &e) {
                log << q("rent ") + t.id + q(" refused: ") + e.message();
            }
            return;
        }
        case 2: { // an invoice numbered on the device, from its block while it lasts
            data::DocStore numbers = docStore(d);
            if (numbers.numbersLeft(core::DocType::invoice) < data::DocStore::kRefillBelow)
                testsupport::run(numbers.reserveNumbers());
            const core::InvoiceDoc doc = numbers.save(numbers.blank(core::DocType::invoice, core::ShopCurrency::kip));
            invoices[doc.id] = doc.number;
            log << q("invoice ") + doc.number + q(" on ") + d.name;
            return;
        }
        case 3: { // a debt paid in cash, which two counters may together take past the debt
            const QString id = q(kDebtors[rng->bounded(2)]);
            const base::Money amount = base::Money::ofUnits(10000 * qint64(1 + rng->bounded(6)), core::ShopCurrency::kip);
            const std::optional<data::MemberBook::Payment> paid =
                    data::MemberBook(*d.repo, clock, core::ShopCurrency::kip).collect(id, amount, q("Cash"));
            if (paid) {
                debtPaid[id] += paid->amount.units();
                ++debtPayments[id];
            }
            log << q("debt ") + id + q(" %1 on ").arg(paid ? paid->amount.units() : 0) + d.name;
            return;
        }
        default: { // a crop weighed into the open session
            const core::CropEntry e =
                    core::CropEntry::purchase(q("ເຂົ້າ"), double(1 + rng->bounded(50)),
                            core::UnitCost(5000), q("cash"), q("LAK"), clock.nowMs() + n);
            testsupport::run(data::CropSessionBook(*d.facade, shop, clock).addEntry(cropSession, e));
            ++cropEntries;
            log << q("crop on ") + d.name;
            return;
        }
        }
    }

    // Every back-office operation once, on every device as on the server.
    void checkBackOffice(const std::map<QString, Json> &liveOrders)
    {
        // The run did each kind of operation.
        EXPECT_FALSE(deliveriesPaid.empty());
        EXPECT_GT(deliveriesPaidAgain, 0) << "a delivery paid on a second counter that had not heard of it";
        EXPECT_FALSE(rentCollected.empty());
        EXPECT_FALSE(invoices.empty());
        EXPECT_FALSE(debtPaid.empty());
        EXPECT_GT(cropEntries, 0);
        // Deliveries: each on the server once, and paid in the shift on every device when
        // any device paid it.
        for (int i = 0; i < kDeliveries; ++i) {
            const QString id = deliveryId(i);
            ASSERT_TRUE(liveOrders.count(id)) << id.toStdString();
            const bool paid = deliveriesPaid.count(id) > 0;
            for (Device &d : devices) {
                const Json o = d.repo->orders().orderDoc(id).value_or(Json::object());
                EXPECT_EQ(o.value("paymentMethod", std::string()), paid ? "Cash" : "Pending")
                        << id.toStdString() << " on " << d.name.toStdString();
                if (paid)
                    EXPECT_EQ(o.value("shiftId", std::string()), shiftId.toStdString()) << id.toStdString();
            }
        }
        // Rent: one live sale per tenant and period collected, whatever receipts hold it, on
        // every device.
        for (Device &d : devices) {
            std::map<QString, std::multiset<QString>> charged;
            local_core::OrderFilter all;
            all.limit = -1;
            for (const Json &o : d.repo->orders().orderDocs(all))
                if (o.contains("tenantId") && o.value("status", std::string()) != "voided") {
                    EXPECT_TRUE(liveOrders.count(QString::fromStdString(o.value("id", std::string()))));
                    charged[QString::fromStdString(o["tenantId"].get<std::string>())].insert(
                            QString::fromStdString(o.value("rentPeriod", std::string())));
                }
            for (const char *t : kTenants) {
                const std::set<QString> &periods = rentCollected[q(t)];
                EXPECT_EQ(std::multiset<QString>(periods.begin(), periods.end()), charged[q(t)])
                        << t << " on " << d.name.toStdString();
            }
        }
        // Documents: each stored once, with the number it was given.
        std::map<QString, QString> storedInvoices;
        std::map<QString, int> numberCopies;
        for (const Json &r : serverRecords("docs")) {
            if (r.value("col", std::string()) != "documents" || r.value("kind", std::string()) == "inc"
                    || r.value("deleted", Json()) == Json(true))
                continue;
            const Json payload = payloadOf(r);
            const QString number = QString::fromStdString(payload.value("number", std::string()));
            storedInvoices[QString::fromStdString(r.value("doc_id", std::string()))] = number;
            ++numberCopies[number];
        }
        EXPECT_EQ(storedInvoices, invoices);
        QSet<QString> duplicates;
        for (const auto &[number, copies] : numberCopies)
            if (copies > 1)
                duplicates.insert(number);
        // Amounts the shift holds, as the run made them.
        qint64 debtCash = 0;
        for (const auto &[id, units] : debtPaid)
            debtCash += units;
        for (Device &d : devices) {
            SCOPED_TRACE(d.name.toStdString());
            EXPECT_EQ(docStore(d).duplicateNumbers(), duplicates) << "a duplicate that arrived anyway is shown";
            data::MemberBook members(*d.repo, clock, core::ShopCurrency::kip);
            for (const char *id : kDebtors) {
                const std::optional<core::Member> m = members.member(q(id));
                ASSERT_TRUE(m);
                EXPECT_EQ(m->balance.units(), qint64(kDebt) - debtPaid[q(id)]) << id;
                EXPECT_EQ(int(members.ledger(q(id)).size()), debtPayments[q(id)]) << id;
            }
            int delivered = 0;
            for (const Json &m : d.repo->documents().docs(q("stock_movements")))
                delivered += m.value("reason", std::string()) == data::DeliveryOrders::deliverySaleReason().toStdString();
            EXPECT_EQ(delivered, int(deliveriesPaid.size())) << "a paid delivery's movement once in the history";
            const std::optional<Json> session = d.repo->documents().doc(q("agri_sessions"), cropSession);
            ASSERT_TRUE(session);
            EXPECT_EQ(int(core::cropEntrySlots(*session).size()), cropEntries);

            // The shift's totals: its bills as this device stores them, the debt cash paid.
            const data::ShiftTotals totals = data::shiftTotalsFromStore(*d.repo, shiftId, openMs, core::ShopCurrency::kip);
            base::Money cash;
            local_core::OrderFilter ofShift;
            ofShift.shiftId = shiftId;
            qint64 rentSales = 0;
            for (const Json &o : d.repo->orders().orderDocs(ofShift))
                if (o.value("status", std::string()) == "completed" && o.value("paymentMethod", std::string()) == "Cash") {
                    cash += base::Money::fromDouble(o.value("finalAmount", 0.0), core::ShopCurrency::kip);
                    rentSales += o.contains("tenantId") ? 1 : 0;
                }
            qint64 periods = 0;
            for (const auto &[t, keys] : rentCollected)
                periods += qint64(keys.size());
            EXPECT_EQ(rentSales, periods);
            EXPECT_EQ(cash.units(), periods * kRent + qint64(deliveriesPaid.size()) * qint64(kDeliveryAmount));
            EXPECT_GE(totals.cashSales, cash) << "the shift counts its own bills";
            EXPECT_EQ(totals.debtCash.units(), debtCash);
            shiftCash.push_back(totals.cashSales);
        }
        for (const base::Money &c : shiftCash)
            EXPECT_EQ(c, shiftCash.front()) << "every device counts the same shift";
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
    core::ShopFinance finance; // kip: the devices' facades read products in it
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
    // The back office's.
    QString shiftId;
    qint64 openMs = 0;
    QString cropSession;
    int cropEntries = 0;
    std::set<QString> deliveriesPaid;
    int deliveriesPaidAgain = 0; // by a counter that had not heard of the first payment
    std::map<QString, std::set<QString>> rentCollected;
    std::map<QString, QString> invoices; // document id → number
    std::map<QString, qint64> debtPaid;
    std::map<QString, int> debtPayments;
    std::vector<base::Money> shiftCash;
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
            if (of.find("/tallies/") == std::string::npos)
                continue; // the back office's, checked apart
            ledger[QString::fromStdString(of.substr(of.rfind('/') + 1))] += r.value("delta", qint64(0));
            ++entries;
            continue;
        }
        if (r.value("deleted", Json()) == Json(true))
            continue;
        const QString col = QString::fromStdString(r.value("col", std::string()));
        const QString id = QString::fromStdString(r.value("doc_id", std::string()));
        if (col == q("tallies"))
            tallies[id] = payloadOf(r);
        else if (col == q("members") && !id.startsWith(q("debtor")))
            members[id] = payloadOf(r);
        else if (col == q("products"))
            products[id] = payloadOf(r);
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
            if (id.startsWith(q("debtor")))
                continue;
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

    checkBackOffice(live);

    // The shift closes on one device from what it stores; every device then holds the
    // closed shift with the figures its own bills give.
    Device &closer = devices[rng->bounded(kDevices)];
    data::ShiftBook::Close close;
    close.shiftId = shiftId;
    close.openMs = openMs;
    close.counted = shiftCash.front();
    close.closedBy = closer.name;
    close.closeTime = Json(clock.nowMs());
    close.currency = core::ShopCurrency::kip;
    const data::ShiftBook::Closed closed = data::ShiftBook(*closer.repo).close(close);
    EXPECT_FALSE(closed.fromMemory);
    settle();
    for (Device &d : devices) {
        SCOPED_TRACE(d.name.toStdString());
        const Json shift = d.repo->documents().doc(q("shifts"), shiftId).value_or(Json::object());
        EXPECT_EQ(shift.value("isOpen", Json()), Json(false));
        EXPECT_EQ(base::Money::fromDouble(shift.value("cashSales", 0.0), core::ShopCurrency::kip), closed.totals.cashSales);
        EXPECT_EQ(base::Money::fromDouble(shift.value("debtCash", 0.0), core::ShopCurrency::kip), closed.totals.debtCash);
        EXPECT_EQ(data::shiftTotalsFromStore(*d.repo, shiftId, openMs, core::ShopCurrency::kip).cashSales,
                closed.totals.cashSales);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomServerSync,
        testing::Combine(testing::Values(quint64(7), quint64(31), quint64(59)), testing::Bool()),
        [](const auto &info) {
            return "Seed" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Field" : "Full");
        });

} // namespace
