// The change log's queue in the shop's store file: an entry recorded in a store transaction is
// written by it (a rollback takes it back, a commit keeps it with nothing saved afterwards), it
// is read back after a restart, and a queue an earlier version kept in the preferences moves in
// once.

#include "../repo_fixture.h"

#include "base/prefs.h"
#include "data/audit/audit_queue_store.h"

namespace {

using base::Json;
using data::AuditLog;

class AuditQueueInStore : public repotest::RepoTest
{
protected:
    void start(data::AuditQueueStore &queue)
    {
        AuditLog::reset();
        AuditLog::install({&clock, &prefs, nullptr, &random, &queue});
        AuditLog::configure([] { return QString(); }, [] { return QStringLiteral("s1"); },
                [] { return std::nullopt; });
    }
    qint64 rows() { return scalar("SELECT count(*) FROM audit_queue").toLongLong(); }

    base::MemoryPrefs prefs;
};

TEST_F(AuditQueueInStore, EntriesAreWrittenByTheirTransactionAndOutliveARestart)
{
    data::AuditQueueStore queue(store().database());
    start(queue);
    EXPECT_THROW(shop->atomically([] {
        AuditLog::record(QStringLiteral("edit"), QStringLiteral("product"), QStringLiteral("p0"),
                QStringLiteral("Gone"));
        throw std::runtime_error("disk said no");
    }),
            std::runtime_error);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(AuditLog::pending().empty());

    shop->atomically([&] {
        AuditLog::record(QStringLiteral("edit"), QStringLiteral("product"), QStringLiteral("p1"),
                QStringLiteral("Water"));
        EXPECT_EQ(rows(), 1) << "written inside the transaction";
    });
    AuditLog::stock(5, 4, QStringLiteral("p2"), QStringLiteral("Tea"), QStringLiteral("first"));
    AuditLog::stock(5, 4, QStringLiteral("p2"), QStringLiteral("Tea"), QStringLiteral("again"));
    EXPECT_EQ(rows(), 2) << "a folded stock count changes its entry in place";

    data::AuditQueueStore reopened(store().database());
    start(reopened);
    const Json pending = AuditLog::pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]["target_id"], "p1");
    EXPECT_EQ(pending[1]["note"], "again");
}

TEST_F(AuditQueueInStore, AQueueKeptInThePreferencesMovesInOnce)
{
    prefs.setString(AuditLog::prefsKey(),
            QStringLiteral(R"([{"id":"old1","shop":"s1","kind":"order","action":"void"}])"));
    data::AuditQueueStore queue(store().database());
    start(queue);
    EXPECT_EQ(AuditLog::pending().size(), 1u);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(prefs.getStringOpt(AuditLog::prefsKey()).has_value());

    // The store arriving after the queue was read from the preferences takes it over as well.
    AuditLog::reset();
    AuditLog::install({&clock, &prefs, nullptr, &random});
    prefs.setString(AuditLog::prefsKey(),
            QStringLiteral(R"([{"id":"old2","shop":"s1","kind":"order","action":"void"}])"));
    AuditLog::configure([] { return QString(); }, [] { return QStringLiteral("s1"); },
            [] { return std::nullopt; });
    AuditLog::install({&clock, &prefs, nullptr, &random, &queue});
    EXPECT_EQ(AuditLog::pending().size(), 2u);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(prefs.getStringOpt(AuditLog::prefsKey()).has_value());
}

} // namespace
