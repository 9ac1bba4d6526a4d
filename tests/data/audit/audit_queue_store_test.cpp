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
    // A log (the fixture's, which the repositories record in, or a later run's) keeping its
    // queue in `queue`, configured.
    static void start(AuditLog &log, data::AuditQueueStore &queue)
    {
        log.useQueueStore(&queue);
        configure(log);
    }
    static void configure(AuditLog &log)
    {
        log.configure([] { return QString(); }, [] { return QStringLiteral("s1"); },
                [] { return std::nullopt; });
    }
    // A later run of the program over the same preferences.
    AuditLog::Services restarted() { return {&clock, &prefs, nullptr, &random}; }
    qint64 rows() { return scalar("SELECT count(*) FROM audit_queue").toLongLong(); }

    base::Prefs &prefs = auditPrefs;
};

TEST_F(AuditQueueInStore, EntriesAreWrittenByTheirTransactionAndOutliveARestart)
{
    data::AuditQueueStore queue(store().database());
    start(audit, queue);
    EXPECT_THROW(shop->atomically([&] {
        audit.record(QStringLiteral("edit"), QStringLiteral("product"), QStringLiteral("p0"),
                QStringLiteral("Gone"));
        throw std::runtime_error("disk said no");
    }),
            std::runtime_error);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(audit.pending().empty());

    shop->atomically([&] {
        audit.record(QStringLiteral("edit"), QStringLiteral("product"), QStringLiteral("p1"),
                QStringLiteral("Water"));
        EXPECT_EQ(rows(), 1) << "written inside the transaction";
    });
    audit.stock(5, 4, QStringLiteral("p2"), QStringLiteral("Tea"), QStringLiteral("first"));
    audit.stock(5, 4, QStringLiteral("p2"), QStringLiteral("Tea"), QStringLiteral("again"));
    EXPECT_EQ(rows(), 2) << "a folded stock count changes its entry in place";

    data::AuditQueueStore reopened(store().database());
    AuditLog later(restarted());
    start(later, reopened);
    const Json pending = later.pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]["target_id"], "p1");
    EXPECT_EQ(pending[1]["note"], "again");
}

TEST_F(AuditQueueInStore, AQueueKeptInThePreferencesMovesInOnce)
{
    prefs.setString(AuditLog::prefsKey(),
            QStringLiteral(R"([{"id":"old1","shop":"s1","kind":"order","action":"void"}])"));
    data::AuditQueueStore queue(store().database());
    start(audit, queue);
    EXPECT_EQ(audit.pending().size(), 1u);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(prefs.getStringOpt(AuditLog::prefsKey()).has_value());

    // The store arriving after the queue was read from the preferences takes it over as well.
    AuditLog later(restarted());
    prefs.setString(AuditLog::prefsKey(),
            QStringLiteral(R"([{"id":"old2","shop":"s1","kind":"order","action":"void"}])"));
    configure(later);
    later.useQueueStore(&queue);
    EXPECT_EQ(later.pending().size(), 2u);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(prefs.getStringOpt(AuditLog::prefsKey()).has_value());
}

} // namespace
