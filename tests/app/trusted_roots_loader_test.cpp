#include "app/trusted_roots_loader.h"

#include "base/error.h"
#include "base/http.h"
#include "support/async_test.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// A shop server that notes each request it gets and whether the roots were in by then.
struct RootsNotingServer
{
    testsupport::StubServer stub;
    std::atomic<bool> rootsIn{false};

    RootsNotingServer()
    {
        stub.post("/sale", [this](const httplib::Request &req, httplib::Response &res) {
            note("POST /sale " + req.body);
            res.status = 201;
            res.set_header("X-Kind", "sale");
            res.set_content("made", "text/plain");
        });
        stub.get("/big", [this](const httplib::Request &, httplib::Response &res) {
            note("GET /big");
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        stub.start();
    }
    QUrl url(const char *path) const { return QUrl(QString::fromStdString(stub.baseUrl() + path)); }
    // In the order they came; `sorted` for requests sent side by side.
    std::vector<std::string> requests(bool sorted = false)
    {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out = _seen;
        if (sorted)
            std::sort(out.begin(), out.end());
        return out;
    }

private:
    void note(const std::string &what)
    {
        std::lock_guard lock(_mutex);
        _seen.push_back(what + (rootsIn ? " after the roots" : " before the roots"));
    }

    std::mutex _mutex;
    std::vector<std::string> _seen;
};

QCoro::Task<> sendInto(QNetworkAccessManager *network, base::HttpRequest request,
        std::optional<base::HttpReply> *out)
{
    *out = co_await base::send(*network, std::move(request));
}

base::HttpRequest saleRequest(const RootsNotingServer &server, const char *body)
{
    base::HttpRequest sale;
    sale.method = "POST";
    sale.url = server.url("/sale");
    sale.body = body;
    return sale;
}

// The roots are read once and installed once, whether no read has begun (the first request
// starts it), one is under way, or the network start has awaited them; the requests made
// before then go out afterwards and fail or succeed as any other.
TEST(TrustedRootsLoader, TheRootsAreReadAndInstalledOnce)
{
    enum class Before { NoRead, ReadUnderWay, Awaited };
    for (const Before before : {Before::NoRead, Before::ReadUnderWay, Before::Awaited}) {
        SCOPED_TRACE(static_cast<int>(before));
        std::atomic<int> reads{0};
        QStringList installs;
        app::TrustedRootsLoader roots(
                [&reads] {
                    ++reads;
                    data::TrustedRootCerts certs;
                    certs.bundled.append(QList<QSslCertificate>{});
                    return certs;
                },
                [&installs](const data::TrustedRootCerts &certs) {
                    installs << QStringLiteral("bundled %1").arg(certs.bundled.size());
                });
        app::RootsFirstNetwork network(roots);
        app::RootsFirstNetwork other(roots);
        EXPECT_FALSE(roots.installed());
        if (before == Before::ReadUnderWay)
            roots.startReading();
        if (before == Before::Awaited) {
            testsupport::run(roots.installWhenRead());
            EXPECT_EQ(installs, QStringList{QStringLiteral("bundled 1")});
        }
        std::unique_ptr<QNetworkReply> first(
                network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/a")))));
        std::unique_ptr<QNetworkReply> second(
                other.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/b")))));
        ASSERT_TRUE(testsupport::spinUntil(
                [&] { return first->isFinished() && second->isFinished(); }));
        EXPECT_EQ(installs, QStringList{QStringLiteral("bundled 1")});
        EXPECT_EQ(first->error(), QNetworkReply::ConnectionRefusedError);
        EXPECT_EQ(second->error(), QNetworkReply::ConnectionRefusedError);
        testsupport::run(roots.installWhenRead());
        EXPECT_EQ(installs.size(), 1);
        EXPECT_EQ(reads.load(), 1);
    }
}

// A read that failed leaves requests to the system's roots: logged, and they still go out.
TEST(TrustedRootsLoader, AFailedReadIsLoggedAndCountsAsDone)
{
    int installs = 0;
    app::TrustedRootsLoader roots(
            []() -> data::TrustedRootCerts { throw base::Error(QStringLiteral("no store")); },
            [&installs](const data::TrustedRootCerts &) { ++installs; });
    testsupport::run(roots.installWhenRead());
    EXPECT_TRUE(roots.installed());
    EXPECT_EQ(installs, 0);
}

// A request made while the roots are still being read (a sign-in from the splash) is handed
// back at once, the event loop goes on turning, and it reaches the server only once they are
// in; what the caller reads of it is the server's reply: status, body, headers, and a body
// past its limit cut off.
TEST(TrustedRootsLoader, ARequestBeforeTheRootsWaitsForThemWithoutHoldingTheEventLoop)
{
    RootsNotingServer server;
    testsupport::Gate readHeld;
    std::atomic<int> reads{0};
    app::TrustedRootsLoader roots(
            [&reads, wait = readHeld.waiter()] {
                wait();
                ++reads;
                return data::TrustedRootCerts{};
            },
            [&server](const data::TrustedRootCerts &) { server.rootsIn = true; });
    const auto openAtEnd = qScopeGuard([&readHeld] { readHeld.open(); });
    app::RootsFirstNetwork network(roots);

    base::HttpRequest big;
    big.url = server.url("/big");
    big.maxBodyBytes = 1024;
    std::optional<base::HttpReply> sale, tooBig;
    const QCoro::Task<> sending = sendInto(&network, saleRequest(server, "two coffees"), &sale);
    const QCoro::Task<> sendingBig = sendInto(&network, big, &tooBig);
    bool ticked = false;
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return ticked; }));
    EXPECT_FALSE(roots.installed());
    EXPECT_FALSE(sale || tooBig);

    readHeld.open();
    ASSERT_TRUE(testsupport::spinUntil([&] { return sale && tooBig; }));
    EXPECT_EQ(sale->status, 201);
    EXPECT_EQ(sale->body, QByteArray("made"));
    EXPECT_EQ(sale->header("X-Kind"), QByteArray("sale"));
    EXPECT_TRUE(sale->networkError.isEmpty()) << sale->networkError.toStdString();
    EXPECT_TRUE(tooBig->tooLarge);
    EXPECT_EQ(tooBig->status, 0);
    EXPECT_EQ(server.requests(true),
            (std::vector<std::string>{
                    "GET /big after the roots", "POST /sale two coffees after the roots"}));

    // Once they are in, requests are the manager's own.
    std::optional<base::HttpReply> later;
    const QCoro::Task<> sendingLater = sendInto(&network, saleRequest(server, "one tea"), &later);
    ASSERT_TRUE(testsupport::spinUntil([&] { return later.has_value(); }));
    EXPECT_EQ(later->status, 201);
    EXPECT_EQ(reads.load(), 1);
}

// A request aborted, closed or deleted before the roots are in, or whose network went, is
// never sent; an aborted one finishes at once as cancelled, as the manager's own do.
TEST(TrustedRootsLoader, ARequestEndedBeforeTheRootsSendsNothing)
{
    RootsNotingServer server;
    testsupport::Gate readHeld;
    app::TrustedRootsLoader roots(
            [wait = readHeld.waiter()] {
                wait();
                return data::TrustedRootCerts{};
            },
            [&server](const data::TrustedRootCerts &) { server.rootsIn = true; });
    const auto openAtEnd = qScopeGuard([&readHeld] { readHeld.open(); });
    app::RootsFirstNetwork network(roots);
    auto goes = std::make_unique<app::RootsFirstNetwork>(roots);
    const QNetworkRequest toSale(server.url("/sale"));

    QNetworkReply *aborted = network.post(toSale, QByteArray("aborted"));
    int finishes = 0;
    QList<QNetworkReply::NetworkError> errors;
    QObject::connect(aborted, &QNetworkReply::finished, aborted, [&finishes] { ++finishes; });
    QObject::connect(aborted, &QNetworkReply::errorOccurred, aborted,
            [&errors](QNetworkReply::NetworkError e) { errors << e; });
    aborted->abort();
    EXPECT_TRUE(aborted->isFinished());
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(errors, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    EXPECT_FALSE(aborted->isOpen());
    QNetworkReply *closed = network.post(toSale, QByteArray("closed"));
    closed->close();
    EXPECT_TRUE(closed->isFinished());
    delete network.post(toSale, QByteArray("deleted"));
    const QPointer<QNetworkReply> withItsNetwork = goes->post(toSale, QByteArray("network gone"));
    goes.reset();
    EXPECT_FALSE(withItsNetwork);

    // Had they been sent, they would have gone out before this one, and the next one after.
    std::optional<base::HttpReply> sent, next;
    const QCoro::Task<> sending = sendInto(&network, saleRequest(server, "sent"), &sent);
    readHeld.open();
    ASSERT_TRUE(testsupport::spinUntil([&] { return sent.has_value(); }));
    const QCoro::Task<> sendingNext = sendInto(&network, saleRequest(server, "next"), &next);
    ASSERT_TRUE(testsupport::spinUntil([&] { return next.has_value(); }));
    EXPECT_EQ(sent->status, 201);
    EXPECT_EQ(server.requests(),
            (std::vector<std::string>{
                    "POST /sale sent after the roots", "POST /sale next after the roots"}));
    EXPECT_EQ(finishes, 1);
}

} // namespace
