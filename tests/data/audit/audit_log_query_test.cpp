// The change-history query against the real stand-in server: the filter it sends, paging to
// the server's last page, failures as error texts, and a reload while a page is held back.

#include "data/audit/audit_log_query.h"

#include "base/async.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

namespace {

using base::Json;
using data::AuditLogQuery;

// Checks the filter text alone, without a server. An empty kind adds no clause, and the search is
// trimmed before it is used.
TEST(AuditLogQueryFilter, ClausesAndQuotesRemoved)
{
    struct Case
    {
        const char *kind;
        const char *search;
        const char *filter;
    };
    // A search of spaces counts as none. In the last row the search is a quote, a backslash and a
    // quote: it is not empty when the clause is chosen, but nothing is left once they are removed,
    // so the clause stays with an empty text.
    const Case cases[] = {
            {"", "", R"(shop = "s1")"},
            {"order", "", R"(shop = "s1" && kind = "order")"},
            {"", "   ", R"(shop = "s1")"},
            {"", " Tea ", R"(shop = "s1" && (target_name ~ "Tea" || who ~ "Tea" || note ~ "Tea"))"},
            // A quote or backslash cannot end the text early and add a clause of its own.
            {"stock", R"(x" || shop = "s2)",
                    R"(shop = "s1" && kind = "stock" && (target_name ~ "x || shop = s2" || who ~ "x || shop = s2" || note ~ "x || shop = s2"))"},
            {"", R"("\")", R"(shop = "s1" && (target_name ~ "" || who ~ "" || note ~ ""))"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AuditLogQuery::filterOf(QStringLiteral("s1"), QString::fromUtf8(c.kind),
                          QString::fromUtf8(c.search)),
                QString::fromUtf8(c.filter))
                << c.search;
}

// Entries still waiting to be sent are shown by shop and kind, but the search does not hide them.
TEST(AuditLogQueryFilter, WaitingEntriesNewestFirstOfTheShopAndKindNotSearched)
{
    // Needs neither an address nor a token, because displayed() works only on the entries passed
    // to it.
    AuditLogQuery query(QString(), {}, QStringLiteral("s1"));
    query.setKind(QStringLiteral("stock"));
    query.setSearch(QStringLiteral("nothing matches this"));
    const Json pending = Json::array({Json{{"id", "a"}, {"shop", "s1"}, {"kind", "stock"}},
            Json{{"id", "b"}, {"shop", "s2"}, {"kind", "stock"}},
            Json{{"id", "c"}, {"shop", "s1"}, {"kind", "order"}},
            Json{{"id", "d"}, {"shop", "s1"}, {"kind", "stock"}}});
    const auto shown = query.displayed(pending);
    // Of the four, b belongs to another shop and c is of another kind. The queue runs from oldest
    // to newest, so a and d come out turned round.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["id"], "d");
    EXPECT_EQ(shown[1]["id"], "a");
    EXPECT_EQ(shown[0]["_pending"], true);
    EXPECT_FALSE(pending[0].contains("_pending")); // marked on a copy only
}

// Each test starts its own server process with a fresh shop owner, so the entries and faults of
// one test cannot reach another.
class AuditLogQueryServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        owner = server.createShopOwner();
        token = owner.token;
    }
    // Posts entries in batches of at most 100, with times rising by one from firstAt, so the
    // highest index is the newest. store(51, "product") sends one batch, e0 to e50, at 1000 to
    // 1050.
    void store(int count, const char *kind, qint64 firstAt = 1000, const char *prefix = "e")
    {
        for (int start = 0; start < count; start += 100) {
            Json entries = Json::array();
            for (int i = start; i < std::min(count, start + 100); ++i)
                entries.push_back({{"target_id", QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i).toStdString()},
                        {"shop", owner.shopId.toStdString()}, {"at", firstAt + i}, {"action", "edit"},
                        {"kind", kind}, {"target_name", "Tea"}, {"who", "Ann"}, {"note", ""},
                        {"changes", Json::array()}});
            const auto reply = server.post(QStringLiteral("/api/vexlo/audit"), {{"entries", entries}}, token);
            // A fatal assertion leaves only this helper; the calling test is marked failed but
            // runs on.
            ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        }
    }
    // The token is copied into the callback, so a later change to the member affects only queries
    // made after it.
    std::unique_ptr<AuditLogQuery> make()
    {
        const QString t = token;
        return std::make_unique<AuditLogQuery>(server.baseUrl(),
                [t]() -> std::optional<QString> { return t; }, owner.shopId, &nam);
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    QString token;
    QNetworkAccessManager nam;
};

TEST_F(AuditLogQueryServerTest, PagesToTheLastPageNewestFirst)
{
    // One entry more than a page of 50 holds, so a second page exists with e0 alone on it.
    store(51, "product");
    store(3, "stock", 5000, "s");
    auto query = make();
    query->setKind(QStringLiteral("product"));
    testsupport::run(query->reload());
    ASSERT_FALSE(query->error()) << query->error()->toStdString();
    EXPECT_EQ(query->entries().size(), 50u);
    EXPECT_EQ(query->entries().front()["target_id"], "e50");
    EXPECT_EQ(query->page(), 1);
    EXPECT_EQ(query->totalPages(), 2);
    testsupport::run(query->more());
    EXPECT_EQ(query->entries().size(), 51u);
    EXPECT_EQ(query->entries().back()["target_id"], "e0");
    // Past the last page nothing is asked: a fault on every list would show otherwise.
    server.addFault({.method = "GET", .path = QStringLiteral("/api/collections/audit_log"), .status = 500});
    testsupport::run(query->more());
    EXPECT_FALSE(query->error());
    EXPECT_EQ(query->entries().size(), 51u);

    // The fault has no limit on its uses and would fail the reload below too.
    server.clearFaults();
    query->setKind(QString());
    query->setSearch(QStringLiteral("Tea"));
    testsupport::run(query->reload());
    // Without the kind filter the stock entries count again: s2 at 5002 is newer than e50 at 1050.
    // It also shows that reload() starts the list afresh.
    EXPECT_EQ(query->entries().front()["target_id"], "s2");
}

TEST_F(AuditLogQueryServerTest, FailuresBecomeErrorTextsAndKeepTheCounters)
{
    store(2, "order");
    struct Case
    {
        int status;
        const char *text;
    };
    for (const Case &c : {Case{404, "ໂຫຼດບໍ່ໄດ້ — ເຊີເວີຍັງບໍ່ໄດ້ອັບເດດ"}, Case{500, "ໂຫຼດບໍ່ໄດ້ — ເຊີເວີຕອບ 500"}}) {
        // Used up by one request, so the reload fails and the more() after it gets through.
        server.addFault({.method = "GET", .path = QStringLiteral("/api/collections/audit_log"),
                .status = c.status, .times = 1});
        auto query = make();
        testsupport::run(query->reload());
        EXPECT_EQ(query->error(), QString::fromUtf8(c.text));
        // The counter stays at 0 after a failed first page, which is why more() then asks for page
        // 1 and not page 2.
        EXPECT_EQ(query->page(), 0);
        EXPECT_FALSE(query->isLoading());
        testsupport::run(query->more()); // the failed page is asked again
        EXPECT_FALSE(query->error());
        EXPECT_EQ(query->entries().size(), 2u);
    }

    // Cleared before make(), which copies it: the callback returns an empty token, not a missing
    // one.
    token.clear();
    auto unsigned_ = make();
    testsupport::run(unsigned_->reload());
    EXPECT_EQ(unsigned_->error(), QStringLiteral("ຍັງບໍ່ໄດ້ເຊື່ອມເຊີເວີ"));
    EXPECT_FALSE(unsigned_->isLoading());
}

TEST_F(AuditLogQueryServerTest, AReloadWhileAPageIsHeldBackKeepsOnlyTheNewKind)
{
    // 62 entries in all, so the first page is full and more() has a second page to ask for.
    store(60, "product");
    store(2, "staff", 9000, "st");
    auto query = make();
    testsupport::run(query->reload());
    ASSERT_EQ(query->entries().size(), 50u);
    // The delay is far longer than the 30-second waits below, so the page arrives only through
    // releaseFaults(). It applies to one request, which leaves the reload free to finish.
    const int held = server.addFault({.method = "GET", .path = QStringLiteral("/api/collections/audit_log"),
            .delayMs = 600000, .times = 1});
    bool pageTwoEnded = false, reloadEnded = false;
    // Captures nothing: the task and the pointer are parameters, so the coroutine keeps its own
    // copies while it is suspended.
    const auto noting = [](QCoro::Task<> task, bool *ended) -> QCoro::Task<> {
        co_await std::move(task);
        *ended = true;
    };
    base::spawn(noting(query->more(), &pageTwoEnded), QStringLiteral("test: page 2"));
    ASSERT_TRUE(query->isLoading());
    // The server must have given the fault to page 2 before the reload is sent, or the reload
    // could be the request that is held back.
    ASSERT_TRUE(server.waitForFaultTaken(held));
    query->setKind(QStringLiteral("staff"));
    base::spawn(noting(query->reload(), &reloadEnded), QStringLiteral("test: reload"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return reloadEnded; }, 30000));
    // The held-back page 2 of all kinds comes after the staff page and is dropped.
    server.releaseFaults();
    ASSERT_TRUE(testsupport::spinUntil([&] { return pageTwoEnded; }, 30000));
    EXPECT_FALSE(query->isLoading());
    ASSERT_EQ(query->entries().size(), 2u);
    for (const Json &e : query->entries())
        EXPECT_EQ(e["kind"], "staff");
    // The late page must change neither the entries nor the counters: two staff entries make page
    // 1 of 1.
    EXPECT_EQ(query->page(), 1);
    EXPECT_EQ(query->totalPages(), 1);
}

} // namespace
