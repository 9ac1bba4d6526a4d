// The realtime channel against the real stand-in server: changes reach the callback, lost
// streams come back after a growing back-off (timers on a manual clock), every reconnection
// is followed by a pull, and stop voids whatever is still on its way.

#include "base/clock.h"
#include "base/random.h"
#include "data/sync/event_stream_parser.h"
#include "data/sync/pocketbase_realtime.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>


namespace {

using base::Json;
using data::PocketBaseRealtime;
using testsupport::spinUntil;

class RealtimeTest : public testing::Test
{
protected:
    void SetUp() override { owner = server.createShopOwner(); }

    void make(base::Clock &clock, int timeoutMs = PocketBaseRealtime::kTimeoutMs)
    {
        link = std::make_unique<PocketBaseRealtime>(server.baseUrl(), [this] { ++calls; }, clock,
                std::make_unique<base::SeededRandom>(1), timeoutMs);
    }
    void change()
    {
        static int n = 0;
        server.createRecord(QStringLiteral("orders"), {{"order_uid", "o" + std::to_string(++n)}}, owner.token);
    }
    // The delay of the only pending timer on the manual clock.
    qint64 pendingDelay() const { return clock.pendingTimers() == 1 ? clock.nextDueMs() - clock.nowMs() : -1; }
    bool waitForReconnectTimer(qint64 atMost = 60000)
    {
        return spinUntil([&] { return !link->connected() && pendingDelay() > 0 && pendingDelay() <= atMost; });
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    base::ManualClock clock;
    int calls = 0;
    std::unique_ptr<PocketBaseRealtime> link;
};

// The link has no timer but the debounce and the back-off, so a debounce started on the
// manual clock is the stream's event: the callback follows one debounce later, not a poll.
TEST_F(RealtimeTest, AnotherClientsChangeReachesTheCallbackOneDebounceLater)
{
    const testsupport::ServerAccount cashier = server.createStaff(owner);
    make(clock);
    link->start(owner.token);
    ASSERT_TRUE(spinUntil([&] { return link->connected(); }));
    clock.advance(PocketBaseRealtime::kDebounceMs);
    ASSERT_EQ(calls, 1); // the pull after subscribing
    ASSERT_EQ(clock.pendingTimers(), 0);

    server.createRecord(QStringLiteral("stock_moves"), {{"product", "p1"}, {"delta", -1.0}}, cashier.token);
    ASSERT_TRUE(spinUntil([&] { return pendingDelay() == PocketBaseRealtime::kDebounceMs; }, 30000))
            << "the change arrives on the stream";
    EXPECT_EQ(calls, 1);
    clock.advance(PocketBaseRealtime::kDebounceMs - 1);
    EXPECT_EQ(calls, 1);
    clock.advance(1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(link->connected());
}

TEST_F(RealtimeTest, LostStreamsBackOffThenReconnectAndPull)
{
    // Headers are timed far beyond the longest back-off so the two timers are told apart.
    make(clock, 600000);
    server.addFault({.method = "GET", .path = QStringLiteral("/api/realtime"), .status = 401});
    link->start(owner.token);
    const qint64 lows[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    qint64 delay = 0;
    for (size_t i = 0; i < std::size(lows); ++i) {
        const qint64 low = lows[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(waitForReconnectTimer());
        delay = pendingDelay();
        EXPECT_GE(delay, low);
        EXPECT_LE(delay, 2 * low);
        EXPECT_EQ(calls, 0);
        if (i + 1 < std::size(lows))
            clock.advance(delay);
    }

    server.clearFaults();
    clock.advance(delay);
    ASSERT_TRUE(spinUntil([&] { return link->connected(); }));
    clock.advance(399);
    EXPECT_EQ(calls, 0);
    clock.advance(1);
    EXPECT_EQ(calls, 1);

    // An idle stream stays open: nothing is timed once subscribed.
    EXPECT_EQ(clock.pendingTimers(), 0);

    // The subscription reset the count: the next loss waits 1 to 2 s again, and the
    // reconnection pulls once more.
    EXPECT_EQ(server.closeRealtimeStreams(), 1);
    ASSERT_TRUE(waitForReconnectTimer());
    EXPECT_GE(pendingDelay(), 1000);
    EXPECT_LE(pendingDelay(), 2000);
    clock.advance(pendingDelay());
    ASSERT_TRUE(spinUntil([&] { return link->connected(); }));
    clock.advance(400);
    EXPECT_EQ(calls, 2);
}

TEST_F(RealtimeTest, TokenChangesStartAndStop)
{
    make(clock);
    link->start(QStringLiteral("not-a-token")); // the subscription is refused: a loss
    ASSERT_TRUE(waitForReconnectTimer(2000));

    link->start(owner.token); // another token reconnects at once, not after the back-off
    ASSERT_TRUE(spinUntil([&] { return link->connected(); }));
    link->start(owner.token); // the same token: nothing happens
    EXPECT_TRUE(link->connected());
    clock.advance(400);
    EXPECT_EQ(calls, 1);
    clock.advance(10 * 60 * 1000); // long idle on the channel's clock
    EXPECT_TRUE(link->connected());

    // stop cancels a pending reconnection.
    server.closeRealtimeStreams();
    ASSERT_TRUE(waitForReconnectTimer(2000));
    link->stop();
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(60000);
    testsupport::spin();
    EXPECT_FALSE(link->connected());

    // A subscription answered after stop changes nothing.
    const int held = server.addFault({.method = "POST", .path = QStringLiteral("/api/realtime"), .delayMs = 600000, .times = 1});
    const int replies = link->subscriptionReplies();
    link->start(owner.token);
    ASSERT_TRUE(server.waitForFaultTaken(held)); // the stream opened and the subscription left
    link->stop();
    server.releaseFaults();
    ASSERT_TRUE(spinUntil([&] { return link->subscriptionReplies() > replies; }, 30000));
    testsupport::spin();
    EXPECT_FALSE(link->connected());
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(RealtimeTest, ABurstOfChangesGivesOneCallbackAfterTheLast)
{
    make(clock);
    link->start(owner.token);
    ASSERT_TRUE(spinUntil([&] { return link->connected(); }));
    clock.advance(400);
    ASSERT_EQ(calls, 1);
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            clock.advance(30);
        change();
        ASSERT_TRUE(spinUntil([&] { return pendingDelay() == 400; })) << i; // the debounce restarted
    }
    clock.advance(399);
    EXPECT_EQ(calls, 1);
    clock.advance(1);
    EXPECT_EQ(calls, 2);
}

TEST(RealtimeEvents, OnlyTopicNamesAreChanges)
{
    const std::pair<const char *, bool> cases[] = {{"orders", true}, {"orders/abc", true}, {"docs", true},
            {"stock_moves/x", true}, {"ordersx", false}, {"", false}, {"PB_CONNECT", false}, {"users", false},
            {"order", false}, {"orders/*", true}, {"docs/*", true}, {"stock_moves/*", true}, {"users/*", false}};
    for (const auto &[name, fires] : cases)
        EXPECT_EQ(PocketBaseRealtime::isChangeEvent(QString::fromUtf8(name)), fires) << name;
}

TEST(EventStreamParser, CutsEventsAtBlankLinesWhateverTheChunks)
{
    struct Case
    {
        const char *name;
        std::vector<QByteArray> chunks;
        std::vector<std::pair<QString, QString>> events;
    };
    const Case cases[] = {
            {"one event", {"id:x\nevent:PB_CONNECT\ndata:{\"clientId\":\"c1\"}\n\n"},
                    {{QStringLiteral("PB_CONNECT"), QStringLiteral("{\"clientId\":\"c1\"}")}}},
            {"data over several lines", {"event: orders \ndata: {\"a\":\ndata:1}\n\n"},
                    {{QStringLiteral("orders"), QStringLiteral("{\"a\":\n1}")}}},
            {"CRLF and CR line ends", {"event:docs\r\ndata:1\r\n\r\nevent:orders\rdata:2\r\r"},
                    {{QStringLiteral("docs"), QStringLiteral("1")}, {QStringLiteral("orders"), QStringLiteral("2")}}},
            {"CRLF split between chunks", {"event:docs\r", "\ndata:1\r", "\n\r", "\n"},
                    {{QStringLiteral("docs"), QStringLiteral("1")}}},
            {"comments and retry hints", {":keep-alive\n\nretry:100\nevent:orders\n", "da", "ta:ກ\n\n"},
                    {{QString(), QString()}, {QStringLiteral("orders"), QStringLiteral("ກ")}}},
            {"no blank line yet", {"event:orders\ndata:1\n"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data::EventStreamParser parser;
        std::vector<std::pair<QString, QString>> got;
        for (const QByteArray &chunk : c.chunks)
            for (const auto &e : parser.feed(chunk))
                got.emplace_back(e.name, e.data);
        EXPECT_EQ(got, c.events);
        EXPECT_FALSE(parser.failed());
    }
    data::EventStreamParser bad;
    EXPECT_TRUE(bad.feed("event:orders\ndata:\xff\xfe\n\n").empty());
    EXPECT_TRUE(bad.failed());
}

} // namespace
