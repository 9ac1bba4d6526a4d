// The audit log against the real stand-in shop server: batches are stored, a failing server is
// retried after 120 s on the injected clock, and the queue outlives a restart meanwhile, kept
// in the preferences or in the store file.

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/staff/active_cashier.h"
#include "data/audit/audit_log.h"
#include "data/audit/audit_queue_store.h"
#include "base/sqlite.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

namespace {

using base::Json;
using data::AuditLog;

// `queue` none: the queue in the preferences.
void storesBatchesAndRetries(data::AuditQueueStore *queue, base::Database *db)
{
    testsupport::ServerProcess server;
    const testsupport::ServerAccount owner = server.createShopOwner();
    base::ManualClock clock;
    base::MemoryPrefs prefs;
    QNetworkAccessManager nam;
    base::SeededRandom random(5);
    core::ActiveCashier cashier;
    cashier.signIn(QStringLiteral("Owner"), QStringLiteral("Admin"), owner.uid);

    const QString url = server.baseUrl();
    const QString shop = owner.shopId;
    const QString token = owner.token;
    std::unique_ptr<AuditLog> log;
    // A run of the program: the last one's log ends first.
    auto start = [&] {
        log.reset();
        log = std::make_unique<AuditLog>(AuditLog::Services{&clock, &prefs, &nam, &random, queue, &cashier});
        log->configure([url] { return url; }, [shop] { return shop; },
                [token] { return std::optional<QString>(token); });
    };
    start();
    for (int i = 0; i < 149; ++i)
        log->stock(i + 1, i, QStringLiteral("p%1").arg(i), QStringLiteral("Tea"));
    log->stock(9, 8, QStringLiteral("pX"), QStringLiteral("Milk"), QStringLiteral("first"));
    log->stock(9, 8, QStringLiteral("pX"), QStringLiteral("Milk"), QStringLiteral("recount"));
    ASSERT_EQ(log->pending().size(), 150u);

    server.addFault({.method = "POST",
            .path = QStringLiteral("/api/vexlo/audit"),
            .status = 500,
            .times = 1});
    clock.advance(AuditLog::kRecordFlushMs);
    ASSERT_TRUE(testsupport::spinUntil(
            [&] { return clock.nextDueMs() == clock.nowMs() + AuditLog::kRetryMs; }));
    EXPECT_EQ(log->pending().size(), 150u);

    // The program restarts before the retry: the saved queue comes back whole.
    start();
    EXPECT_EQ(log->pending().size(), 150u);
    clock.advance(AuditLog::kRetryMs); // past the new 5-s flush as well
    ASSERT_TRUE(testsupport::spinUntil([&] { return log->pending().empty(); }, 15000));

    const auto list = server.get(
            QStringLiteral("/api/collections/audit_log/records?perPage=200&sort=at"), token);
    ASSERT_EQ(list.status, 200) << list.body.toStdString();
    const Json items = (*list.json())["items"];
    ASSERT_EQ(items.size(), 150u);
    int folded = 0;
    for (const Json &e : items) {
        EXPECT_EQ(e["shop"], shop.toStdString());
        EXPECT_EQ(e["who_uid"], owner.uid.toStdString());
        if (e["target_id"] == "pX") {
            ++folded;
            EXPECT_EQ(e["note"], "recount");
        }
    }
    EXPECT_EQ(folded, 1);
    if (db) {
        base::Statement left(db->handle(), "SELECT count(*) FROM audit_queue");
        ASSERT_TRUE(left.step());
        EXPECT_EQ(left.int64(0), 0) << "what the server took leaves the store";
    }
}

TEST(AuditLogServer, StoresBatchesAndRetriesAfterAServerError)
{
    storesBatchesAndRetries(nullptr, nullptr);
}

TEST(AuditLogServer, TheQueueInTheStoreFileToo)
{
    base::Database db(QStringLiteral(":memory:"));
    data::AuditQueueStore queue(db);
    storesBatchesAndRetries(&queue, &db);
}

} // namespace
