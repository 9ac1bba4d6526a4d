// Load: 20 clients creating 500 records each while 20 realtime listeners (two shops) watch.
// Every listener must hear every event of its own shop and none of the other, and no request
// may fail. The rate is printed for the notes.

#include "event_stream_reader.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <iostream>

namespace {

using base::Json;
using servertest::EventStreamReader;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

constexpr int kClients = 20;
constexpr int kPerClient = 500;
// Qt opens at most six connections per host and network manager, and every manager runs a
// thread of its own: five clients (or streams) per manager keep each on its own connection
// without twenty threads of the test competing with the server for the processors.
constexpr int kPerManager = 5;
constexpr int kListeners = 20;

// One runClient fills one of these through a pointer. lastStatus is overwritten by each failure,
// so it names the latest one only and stays 0 when nothing failed.
struct ClientResult
{
    int ok = 0;
    int failed = 0;
    int lastStatus = 0;
};

// The url, token and prefix are taken by value because the coroutine runs on after the call's
// temporaries are gone. The manager and the result are plain pointers, so both must outlive the
// task.
QCoro::Task<> runClient(QNetworkAccessManager *nam, QUrl url, QString token, QString prefix, ClientResult *out)
{
    // Each client awaits its reply before the next post, so at most 20 writes are in flight
    // together.
    for (int i = 0; i < kPerClient; ++i) {
        base::HttpRequest req;
        req.method = "POST";
        req.url = url;
        // The prefix keeps the order ids of the clients apart: record 7 of client 3 is "L3-7".
        req.setJson(Json{{"order_uid", (prefix + QString::number(i)).toStdString()}, {"queue_no", i}, {"payload", "{}"}});
        req.setHeader("Authorization", token.toUtf8());
        const auto reply = co_await base::send(*nam, req);
        if (reply.status == 200) {
            ++out->ok;
        } else {
            ++out->failed;
            out->lastStatus = reply.status;
        }
    }
}

TEST(ServerLoad, TwentyWritersAndTwentyListeners)
{
    ServerProcess server;
    const ServerAccount shops[2] = {server.createShopOwner(), server.createShopOwner()};

    // Declared before the listeners, so the managers are destroyed after the streams that use
    // them.
    std::vector<std::unique_ptr<QNetworkAccessManager>> listenerNams;
    std::vector<std::unique_ptr<EventStreamReader>> listeners;
    for (int i = 0; i < kListeners; ++i) {
        if (i % kPerManager == 0)
            listenerNams.push_back(std::make_unique<QNetworkAccessManager>());
        auto s = std::make_unique<EventStreamReader>(*listenerNams.back(), server.url("/api/realtime"));
        const QString id = s->waitForClientId();
        ASSERT_FALSE(id.isEmpty());
        // Each listener is subscribed before the first write starts. One that subscribed later
        // would miss events and never reach the full count.
        const auto sub = server.post("/api/realtime",
                                     Json{{"clientId", id.toStdString()}, {"subscriptions", Json{"orders", "docs", "stock_moves"}}},
                                     shops[i % 2].token);
        ASSERT_EQ(sub.status, 204);
        listeners.push_back(std::move(s));
    }

    std::vector<std::unique_ptr<QNetworkAccessManager>> nams;
    // Sized up front because every task keeps the address of its element; growing the vector would
    // move them.
    std::vector<ClientResult> results(kClients);
    std::vector<QCoro::Task<>> tasks;
    QElapsedTimer timer;
    timer.start();
    for (int c = 0; c < kClients; ++c) {
        if (c % kPerManager == 0)
            nams.push_back(std::make_unique<QNetworkAccessManager>());
        tasks.push_back(runClient(nams.back().get(), server.url("/api/collections/orders/records"), shops[c % 2].token,
                                  QStringLiteral("L%1-").arg(c), &results[size_t(c)]));
    }
    // A QCoro task starts when it is called, so all clients are already under way here, and this
    // loop only waits for them one after another.
    for (auto &t : tasks)
        testsupport::run(std::move(t));
    const qint64 writeMs = timer.elapsed();

    int failed = 0, ok = 0;
    for (const auto &r : results) {
        ok += r.ok;
        failed += r.failed;
        if (r.failed)
            ADD_FAILURE() << "a client saw status " << r.lastStatus;
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ok, kClients * kPerClient);

    // Even clients write to the first shop and odd ones to the second: 20 / 2 * 500 = 5000 events
    // for each listener.
    const int perShop = kClients / 2 * kPerClient;
    const bool allHeard = testsupport::spinUntil(
            [&] {
                for (const auto &l : listeners)
                    if (l->changeCount() < perShop)
                        return false;
                return true;
            },
            30000);
    const qint64 allMs = timer.elapsed();
    EXPECT_TRUE(allHeard);
    // Time for surplus events to arrive. The wait above ends at 5000, so only this pause lets the
    // exact comparison below catch one too many.
    testsupport::spin(20);
    for (int i = 0; i < kListeners; ++i) {
        SCOPED_TRACE(i);
        const auto &l = *listeners[size_t(i)];
        EXPECT_FALSE(l.finished());
        EXPECT_EQ(l.changeCount(), perShop);
        const std::string shop = shops[i % 2].shopId.toStdString();
        int foreign = 0;
        // The connect event carries no record, so it is skipped before its data is parsed.
        for (const auto &e : l.events())
            if (e.name != "PB_CONNECT" && Json::parse(e.data.toStdString())["record"]["shop"] != shop)
                ++foreign;
        EXPECT_EQ(foreign, 0);
    }
    // With 10000 records in 4000 ms this prints 2500 records/s; the zero check guards the
    // division.
    std::cout << "[ load ] " << ok << " records by " << kClients << " clients in " << writeMs << " ms = "
              << (writeMs > 0 ? ok * 1000 / writeMs : 0) << " records/s; all " << kListeners
              << " listeners had every event after " << allMs << " ms" << std::endl;
}

} // namespace
