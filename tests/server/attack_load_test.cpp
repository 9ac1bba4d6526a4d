// One hostile client must not stall the server for every shop. While the attacker runs each
// attack below on loopback, another shop's client lists its orders: every list must succeed,
// and its median time may grow at most kMedianRatio times over the same client's median with
// no attack (or up to kMedianFloorMs, whichever is more). A ratio holds on a busy two-core
// machine, where every figure grows alike, and still catches a server that makes the other
// shop wait behind the attacker (a lock held over an attacker's work, every worker taken).
// The server's peak memory stays under 768 MiB for the whole run (not checked in a sanitizer
// build) (hashing at the server's own "interactive" strength, 64 MiB a hash).
// Every attack is bounded in connections and time and ends by itself; the figures are
// printed for the notes.

#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

constexpr double kMedianRatio = 20;
#ifdef VEXLO_SANITIZE
constexpr double kMedianFloorMs = 100;
#else
constexpr double kMedianFloorMs = 25;
#endif
constexpr qint64 kMemoryLimitKb = 768 * 1024;

QByteArray httpRequest(const QByteArray &method, const QByteArray &target, const QByteArray &body = {},
                       const QByteArray &token = {})
{
    QByteArray r = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty())
        r += "Authorization: " + token + "\r\n";
    if (!body.isEmpty() || method == "POST")
        r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

// Many raw connections on the event loop, each sending one request; with `again`, each
// connection is made anew and sends it again as soon as the answer ends, until stop().
class Flood : public QObject
{
public:
    Flood(quint16 port, QByteArray request, int connections, bool again)
        : _port(port), _request(std::move(request)), _again(again), _connections(connections)
    {
        // Twenty connections every 10 ms: the server's listening queue is short, and a
        // connection the kernel refused there would only be retried seconds later.
        for (int i = 0; i < connections; ++i)
            QTimer::singleShot(i / 20 * 10, this, [this] { launch(); });
    }
    ~Flood() override { stop(); }

    void stop()
    {
        _again = false;
        const auto sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *s : sockets)
            s->abort();
    }
    int count(int status) const
    {
        auto it = _statuses.find(status);
        return it == _statuses.end() ? 0 : it->second;
    }
    // Every connection was made once and the server answered (or refused) at least one.
    bool builtUp() const
    {
        int seen = 0;
        for (const auto &[status, n] : _statuses)
            seen += n;
        return _launches >= _connections && seen > 0;
    }
    QString summary() const
    {
        QStringList parts;
        for (const auto &[status, n] : _statuses)
            parts << QStringLiteral("%1×%2").arg(n).arg(status);
        return parts.join(QStringLiteral(" "));
    }

private:
    void launch()
    {
        ++_launches;
        auto *s = new QTcpSocket(this);
        auto seen = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::connected, s, [this, s] { s->write(_request); });
        connect(s, &QTcpSocket::readyRead, s, [this, s, seen] {
            if (seen->contains('\n'))
                return (void)s->readAll();
            *seen += s->readAll();
            const int eol = seen->indexOf('\n');
            if (eol > 0) {
                const QList<QByteArray> words = seen->left(eol).split(' ');
                ++_statuses[words.size() > 1 ? words[1].toInt() : -1];
            }
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            s->deleteLater();
            if (_again)
                launch();
        });
        connect(s, &QTcpSocket::errorOccurred, this, [this, s, seen](QAbstractSocket::SocketError e) {
            if (!seen->contains('\n'))
                ++_statuses[-int(e) - 1]; // no answer: counted by the socket error
            if (s->state() == QAbstractSocket::UnconnectedState)
                s->deleteLater();
        });
        s->connectToHost(QStringLiteral("127.0.0.1"), _port);
    }

    quint16 _port;
    QByteArray _request;
    bool _again;
    int _connections;
    int _launches = 0;
    std::map<int, int> _statuses;
};

struct Figures
{
    std::vector<double> ms;
    int failed = 0;

    double percentile(double q) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t at = std::min(sorted.size() - 1, size_t(std::max(0.0, q * double(sorted.size()) - 1)));
        return sorted[at];
    }
};

// The other shop's client: lists its orders one request after the other on a thread of its
// own (so the attackers' sockets on the event loop cannot delay it), for at least two
// seconds and 150 requests, at most 20 s.
Figures measureVictim(int port, const std::string &token)
{
    Figures f;
    std::atomic<bool> done{false};
    std::thread victim([&] {
        httplib::Client cli("127.0.0.1", port);
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
        cli.set_read_timeout(20, 0);
        const httplib::Headers headers{{"Authorization", token}};
        const auto start = std::chrono::steady_clock::now();
        while (true) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if ((elapsed > std::chrono::seconds(2) && f.ms.size() >= 150) || elapsed > std::chrono::seconds(20))
                break;
            const auto t0 = std::chrono::steady_clock::now();
            auto res = cli.Get("/api/collections/orders/records?perPage=30&sort=updated,id&skipTotal=1", headers);
            const auto t1 = std::chrono::steady_clock::now();
            f.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            if (!res || res->status != 200)
                ++f.failed;
        }
        done = true;
    });
    testsupport::spinUntil([&] { return done.load(); }, 30000);
    victim.join();
    return f;
}

qint64 peakMemoryKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1; // not Linux: no figure
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

TEST(AttackLoad, AnotherShopStaysFastUnderEachAttack)
{
    ServerProcess::Options o;
    o.enableFaults = false;
    o.passwordHash = QStringLiteral("interactive");
    ServerProcess server(o);
    const ServerAccount victim = server.createShopOwner();
    const ServerAccount attacker = server.createShopOwner();
    const int port = server.port();

    {
        httplib::Client cli("127.0.0.1", port);
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
        const httplib::Headers v{{"Authorization", victim.token.toStdString()}};
        const httplib::Headers a{{"Authorization", attacker.token.toStdString()}};
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(cli.Post("/api/collections/orders/records", v,
                               Json{{"order_uid", "V-" + std::to_string(i)}, {"payload", "{}"}}.dump(), "application/json")
                              ->status,
                      200);
        const std::string big(1024 * 1024, 'a');
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(cli.Post("/api/collections/docs/records", a,
                               Json{{"doc_uid", "big-" + std::to_string(i)}, {"big", big}}.dump(), "application/json")
                              ->status,
                      200);
        const Json object{{"k", Json::array({1, 2, 3})}, {"n", "same"}};
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(cli.Post("/api/collections/orders/records", a,
                               Json{{"order_uid", "A-" + std::to_string(i)}, {"o", object}}.dump(), "application/json")
                              ->status,
                      200);
    }

    const QByteArray token = attacker.token.toUtf8();
    auto encoded = [](const std::string &s) { return QUrl::toPercentEncoding(QByteArray::fromStdString(s)); };
    auto likeFilter = [&](int n) { return encoded("big ~ \"%" + std::string(size_t(n), 'a') + "b%\""); };
    auto sortOf = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += (i ? ",o" : "o");
        return encoded(s);
    };
    QByteArray manyKeys = "{";
    for (int i = 0; i < 100000; ++i)
        manyKeys += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
    manyKeys += "}";
    const QByteArray hugeArray = "[" + QByteArray(57 * 1024 * 1024 / 2, '0').replace(QByteArray("00"), "0,") + "0]";
    const QByteArray signIn = "/api/collections/users/auth-with-password";

    struct Attack
    {
        const char *name;
        std::function<std::vector<std::unique_ptr<Flood>>()> start;
        std::function<void(const std::vector<std::unique_ptr<Flood>> &)> check;
    };
    auto flood = [&](QByteArray request, int connections, bool again) {
        return std::make_unique<Flood>(quint16(port), std::move(request), connections, again);
    };
    const Attack attacks[] = {
            {"like filter over 1 MB texts",
             [&] {
                 std::vector<std::unique_ptr<Flood>> f;
                 f.push_back(flood(httpRequest("GET", "/api/collections/docs/records?filter=" + likeFilter(500), {}, token), 3, true));
                 f.push_back(flood(httpRequest("GET", "/api/collections/docs/records?filter=" + likeFilter(3000), {}, token), 1, true));
                 return f;
             },
             [](const auto &f) {
                 EXPECT_GT(f[0]->count(200), 0);
                 EXPECT_GT(f[1]->count(400), 0); // a pattern over 512 bytes
             }},
            {"sort by object values",
             [&] {
                 std::vector<std::unique_ptr<Flood>> f;
                 f.push_back(flood(httpRequest("GET", "/api/collections/orders/records?perPage=1000&sort=" + sortOf(16), {}, token), 3, true));
                 f.push_back(flood(httpRequest("GET", "/api/collections/orders/records?perPage=1000&sort=" + sortOf(800), {}, token), 1, true));
                 return f;
             },
             [](const auto &f) {
                 EXPECT_GT(f[0]->count(200), 0);
                 EXPECT_GT(f[1]->count(400), 0); // more than 16 sort fields
             }},
            {"large sign-in bodies",
             [&] {
                 std::vector<std::unique_ptr<Flood>> f;
                 f.push_back(flood(httpRequest("POST", signIn, manyKeys), 2, true));
                 f.push_back(flood(httpRequest("POST", signIn, hugeArray), 1, true));
                 return f;
             },
             [](const auto &f) {
                 EXPECT_GT(f[0]->count(413), 0);
                 EXPECT_GT(f[1]->count(413), 0);
                 EXPECT_EQ(f[0]->count(500) + f[1]->count(500), 0);
             }},
            {"520 event streams",
             [&] {
                 std::vector<std::unique_ptr<Flood>> f;
                 f.push_back(flood(httpRequest("GET", "/api/realtime"), 520, false));
                 return f;
             },
             [](const auto &f) {
                 testsupport::spinUntil([&] { return f[0]->count(200) + f[0]->count(429) >= 520; }, 10000);
                 EXPECT_LE(f[0]->count(200), 64); // streams of one address
                 EXPECT_GE(f[0]->count(429), 300);
             }},
            {"600 bogus sign-ins",
             [&] {
                 std::vector<std::unique_ptr<Flood>> f;
                 const Json body{{"identity", victim.email.toStdString()}, {"password", "guess-1234"}};
                 f.push_back(flood(httpRequest("POST", signIn, QByteArray::fromStdString(body.dump())), 600, true));
                 return f;
             },
             [](const auto &f) {
                 EXPECT_GT(f[0]->count(429), 0);
                 EXPECT_EQ(f[0]->count(500), 0);
             }},
    };

    const Figures calm = measureVictim(port, victim.token.toStdString());
    std::cout << "[ attack ] no attack: p50 " << calm.percentile(0.5) << " ms, p99 " << calm.percentile(0.99) << " ms ("
              << calm.ms.size() << " lists)" << std::endl;
    for (const Attack &attack : attacks) {
        SCOPED_TRACE(attack.name);
        auto floods = attack.start();
        ASSERT_TRUE(testsupport::spinUntil(
                [&] { return std::all_of(floods.begin(), floods.end(), [](const auto &fl) { return fl->builtUp(); }); },
                60000))
                << "the attack builds up";
        const Figures f = measureVictim(port, victim.token.toStdString());
        testsupport::spin(5);
        attack.check(floods);
        QStringList statuses;
        for (const auto &fl : floods)
            statuses << fl->summary();
        std::cout << "[ attack ] " << attack.name << ": p50 " << f.percentile(0.5) << " ms, p99 " << f.percentile(0.99)
                  << " ms, max " << f.percentile(1.0) << " ms (" << f.ms.size() << " lists); attacker got "
                  << statuses.join(QStringLiteral(" | ")).toStdString() << std::endl;
        EXPECT_EQ(f.failed, 0);
        EXPECT_LE(f.percentile(0.5), std::max(kMedianFloorMs, kMedianRatio * calm.percentile(0.5)))
                << "the other shop's median list time, against " << calm.percentile(0.5) << " ms with no attack";
        // The attacker's connections are closed, and the server takes up an ordinary request
        // again (the next attack's own build-up is waited for on its own).
        floods.clear();
        EXPECT_EQ(server.get("/api/collections/orders/records?perPage=1", victim.token).status, 200);
        EXPECT_TRUE(server.isRunning());
    }
    const qint64 peak = peakMemoryKb(server.processId());
    std::cout << "[ attack ] server peak memory " << peak / 1024 << " MiB" << std::endl;
#ifndef VEXLO_SANITIZE // the sanitizers' own bookkeeping takes memory of its own
    if (peak >= 0)
        EXPECT_LT(peak, kMemoryLimitKb);
#endif
}

} // namespace
