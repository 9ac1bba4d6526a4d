#pragma once

// One device's store with the server's own sync target and an engine between them, for the
// tests that play several devices (or accounts) of a shop against the stand-in server.

#include "base/clock.h"
#include "base/random.h"
#include "data/sync/sync_links.h"
#include "local_core/local_db.h"
#include "local_core/sync/sync_engine.h"
#include "local_core/sync/sync_target.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <memory>

namespace testsupport {

struct ServerTill
{
    std::unique_ptr<local_core::LocalDb> db;
    std::unique_ptr<local_core::SyncTarget> target;
    std::unique_ptr<local_core::SyncEngine> engine;

    // Opens the store at `file` syncing to `serverUrl` under `token`.
    void open(const QString &file, const QString &serverUrl, const QString &token, base::ManualClock &clock,
              base::Random &random, int maxTries = local_core::SyncEngine::kMaxTries)
    {
        db = local_core::LocalDb::open(file, clock, random);
        target = data::serverSyncLinks(clock).makeTarget(serverUrl, token, *db);
        engine = std::make_unique<local_core::SyncEngine>(*db, *target, maxTries);
    }
};

// The stand-in server, its first shop's owner and a clock for the tills of a test.
class ServerTillTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        owner = server.createShopOwner();
        shop = owner.shopId;
    }

    void open(ServerTill &till, const char *file, const QString &token,
              int maxTries = local_core::SyncEngine::kMaxTries)
    {
        till.open(path(QString::fromLatin1(file)), server.baseUrl(), token, clock, random, maxTries);
    }

    // A paid cash sale of two teas in the owner's shop.
    local_core::LocalOrder sale(const QString &id) const
    {
        local_core::LocalOrder o;
        o.id = id;
        o.shopId = shop;
        o.dateMs = 1735689600000;
        o.finalAmount = 25000;
        o.paymentMethod = QStringLiteral("cash");
        o.status = QStringLiteral("paid");
        o.items = {{QStringLiteral("p1"), QStringLiteral("ຊາ"), 2, 12500, 5000}};
        o.raw = {{"id", id.toStdString()}, {"finalAmount", 25000.0}, {"status", "paid"}};
        return o;
    }

    ServerProcess server;
    ServerAccount owner;
    QString shop;
    base::ManualClock clock;
    base::SeededRandom random{5};
};

} // namespace testsupport
