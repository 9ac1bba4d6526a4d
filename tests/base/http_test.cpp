/*
 * Runs base::send against local HTTP servers and checks what the caller gets back. A request that
 * ends without a usable answer (timed out, refused, too large, its manager deleted) still yields a
 * reply, with status 0 and a field that tells why. Handlers run on the server's threads while
 * testsupport::run turns the event loop here, so data they share is atomic or locked. Handlers
 * that hold an answer wait on a gate.
 */
#include "base/http.h"
#include "support/async_test.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QNetworkAccessManager>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace {

TEST(Http, SendsJsonAndReadsStatusBodyAndHeaders)
{
    testsupport::StubServer stub;
    stub.post("/echo", [](const httplib::Request &req, httplib::Response &res) {
        res.status = 201;
        res.set_header("X-Seen-Auth", req.get_header_value("Authorization"));
        res.set_content(req.body, "application/json");
    });
    stub.start();
    QNetworkAccessManager nam;
    base::HttpRequest req;
    req.method = "POST";
    req.url = QUrl(QString::fromStdString(stub.baseUrl() + "/echo"));
    req.setHeader("Authorization", "tok123");
    req.setJson(base::Json{{"a", 1}});
    const auto reply = testsupport::run(base::send(nam, req));
    EXPECT_EQ(reply.status, 201);
    // The server set this as X-Seen-Auth; the lookup ignores case, as HTTP header names do.
    EXPECT_EQ(reply.header("x-seen-auth"), QByteArray("tok123"));
    ASSERT_TRUE(reply.json().has_value());
    EXPECT_EQ((*reply.json())["a"], 1);
}

TEST(Http, TimeoutAndRefusedGiveStatusZero)
{
    testsupport::StubServer stub;
    // Declared after the stub, so it is destroyed first and the held handler is let go before the
    // server is torn down.
    testsupport::Gate answer; // opened when the test ends: the reply comes after the time-out
    stub.get("/slow", [hold = answer.waiter()](const httplib::Request &, httplib::Response &res) {
        hold();
        res.set_content("{}", "application/json");
    });
    stub.start();
    QNetworkAccessManager nam;
    base::HttpRequest req;
    req.url = QUrl(QString::fromStdString(stub.baseUrl() + "/slow"));
    req.timeoutMs = 200;
    const auto slow = testsupport::run(base::send(nam, req));
    EXPECT_EQ(slow.status, 0);
    EXPECT_TRUE(slow.timedOut);

    base::HttpRequest refused;
    // Nothing is expected to listen on port 1 of this machine, so the connection is refused: an
    // error text, but no time-out.
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:1/none"));
    const auto r = testsupport::run(base::send(nam, refused));
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.networkError.isEmpty());
}

TEST(Http, BodyOverLimitIsRefused)
{
    testsupport::StubServer stub;
    stub.get("/big", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(100000, 'x'), "application/octet-stream");
    });
    stub.start();
    QNetworkAccessManager nam;
    base::HttpRequest req;
    req.url = QUrl(QString::fromStdString(stub.baseUrl() + "/big"));
    // The server sends 100000 bytes against a limit of 1000. The reply then has status 0 and an
    // empty body, although the server answered with success, so a caller can't mistake a cut-off
    // body for a whole one.
    req.maxBodyBytes = 1000;
    const auto r = testsupport::run(base::send(nam, req));
    EXPECT_TRUE(r.tooLarge);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.isEmpty());
}

} // namespace

// A server that trickles bytes keeps the inactivity time-out from firing; the whole-request
// one still ends it. A request whose manager is deleted on the way resumes with an error.
TEST(Http, EveryRequestResumes)
{
    // Set on a server thread and read by the timer on this one.
    std::atomic<bool> slowArrived = false;
    testsupport::StubServer stub;
    testsupport::Gate ended; // opened when the test ends
    // A byte every 100 ms for as long as the client listens.
    stub.get("/trickle", [pause = ended.pacer()](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("application/json", [pause](size_t, httplib::DataSink &sink) {
            // Ends when the client has gone or the pause reports that the gate is open; without
            // the second condition the handler could outlive the test.
            while (sink.is_writable() && !pause(std::chrono::milliseconds(100)))
                sink.write(" ", 1);
            sink.done();
            return true;
        });
    });
    stub.get("/slow", [&slowArrived, hold = ended.waiter()](const httplib::Request &, httplib::Response &res) {
        slowArrived = true;
        hold();
        res.set_content("{}", "application/json");
    });
    stub.start();

    QNetworkAccessManager nam;
    base::HttpRequest trickle;
    trickle.url = QUrl(QString::fromStdString(stub.baseUrl() + "/trickle"));
    // With a byte every 100 ms, about five arrive before this runs out.
    trickle.timeoutMs = 500;
    trickle.idleTimeoutMs = 0; // none: only the whole-request time-out can end it
    const auto cut = testsupport::run(base::send(nam, trickle));
    EXPECT_EQ(cut.status, 0);
    EXPECT_TRUE(cut.timedOut);

    // The manager goes once its request has reached the server, which holds the reply.
    auto *doomed = new QNetworkAccessManager();
    base::HttpRequest slow;
    slow.url = QUrl(QString::fromStdString(stub.baseUrl() + "/slow"));
    QTimer reaper;
    // The timer fires inside the event loop that waits for the reply, so the manager is deleted in
    // the middle of its own request. The pointer is cleared before the delete, so later ticks, 5
    // ms apart, do nothing.
    QObject::connect(&reaper, &QTimer::timeout, &reaper, [&] {
        if (slowArrived && doomed)
            delete std::exchange(doomed, nullptr);
    });
    reaper.start(5);
    const auto gone = testsupport::run(base::send(*doomed, slow));
    reaper.stop();
    EXPECT_FALSE(doomed) << "the manager went while its request was held";
    // Does nothing when the timer has already deleted the manager; otherwise the expectation above
    // has failed and this frees it.
    delete doomed;
    EXPECT_EQ(gone.status, 0);
    EXPECT_FALSE(gone.networkError.isEmpty());
}

// A request carrying the shop's token follows a redirect only within its own origin: a server
// on another port (another origin, as another host would be) never sees the token. A request
// without credentials still follows a redirect across origins.
TEST(Http, TheTokenNeverFollowsARedirectToAnotherOrigin)
{
    testsupport::StubServer other;
    std::atomic<int> otherHits = 0;
    std::string otherSawAuth;
    std::mutex seen;
    other.get("/landing", [&](const httplib::Request &req, httplib::Response &res) {
        ++otherHits;
        const std::lock_guard lock(seen);
        // Appended rather than assigned, so a token seen on one hit is not wiped by a later hit
        // without it.
        otherSawAuth += req.get_header_value("Authorization");
        res.set_content(R"({"where":"other"})", "application/json");
    });
    other.start();

    testsupport::StubServer home;
    home.get("/away", [&](const httplib::Request &, httplib::Response &res) {
        // The other stub differs only in its port, which is enough to make it another origin.
        res.set_redirect(other.baseUrl() + "/landing", 302);
    });
    home.get("/moved", [](const httplib::Request &, httplib::Response &res) {
        // A path without a host stays on this server, so this redirect keeps the origin.
        res.set_redirect("/here", 307);
    });
    home.get("/here", [](const httplib::Request &req, httplib::Response &res) {
        // Echoes the token it received, which lets the test see that the header survived the
        // redirect.
        res.set_content(R"({"auth":")" + req.get_header_value("Authorization") + R"("})", "application/json");
    });
    home.start();

    QNetworkAccessManager nam;
    base::HttpRequest away;
    away.url = QUrl(QString::fromStdString(home.baseUrl() + "/away"));
    away.setHeader("Authorization", "tok123");
    const auto refused = testsupport::run(base::send(nam, away));
    // Zero hits is stricter than a hit without the token: the redirect is not followed at all, and
    // the caller gets a reply that is not ok.
    EXPECT_EQ(otherHits.load(), 0);
    EXPECT_EQ(otherSawAuth, "");
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.body.isEmpty() || !refused.body.contains("other"));

    base::HttpRequest moved;
    moved.url = QUrl(QString::fromStdString(home.baseUrl() + "/moved"));
    // Written in lower case this time; the server still finds it under Authorization.
    moved.setHeader("authorization", "tok123");
    const auto same = testsupport::run(base::send(nam, moved));
    EXPECT_EQ(same.status, 200);
    ASSERT_TRUE(same.json().has_value());
    EXPECT_EQ((*same.json())["auth"], "tok123");

    base::HttpRequest open;
    // The same address as the refused request, now without a token. The hit count going from 0 to
    // 1 shows that the redirect itself works, so the earlier refusal was due to the credentials.
    open.url = QUrl(QString::fromStdString(home.baseUrl() + "/away"));
    const auto followed = testsupport::run(base::send(nam, open));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(otherHits.load(), 1);
    EXPECT_EQ(otherSawAuth, "");
}
