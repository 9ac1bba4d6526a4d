/*
 * Exercises sending raw bytes to a network printer and scanning the local network for printers.
 * The sending tests use real loopback sockets and the system clock, except the connect timeout,
 * which runs on a manual clock with a link that never opens. The discovery tests replace the
 * connector with a fake whose probes wait on its own clock, so a scan advances only when the
 * discover helper moves that clock. Coroutines progress only while the event loop spins, so a test
 * spins before it advances a clock or reads a result.
 */
#include "core/print/transport/net_print_io.h"

#include "base/async.h"
#include "support/async_test.h"
#include "support/print_devices.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using testsupport::run;
using testsupport::spinUntil;

// A printer on loopback that keeps what it receives and notes when the sender closed.
class LoopbackPrinter
{
public:
    explicit LoopbackPrinter(bool dropOnAccept = false)
    {
        // Port 0 lets the system pick a free port, which port() then reports, so tests do not
        // compete for a fixed one.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, dropOnAccept] {
            QTcpSocket *s = server.nextPendingConnection();
            if (dropOnAccept) {
                // abort() drops the connection at once, without the orderly close that would let
                // pending data through.
                s->abort();
                s->deleteLater();
                return;
            }
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { received += s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                // Bytes can still be buffered when the peer disconnects. They are taken before the
                // flag is set, so a test that waits for the flag sees the full stream.
                received += s->readAll();
                closedBySender = true;
                s->deleteLater();
            });
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray received;
    bool closedBySender = false;
};

TEST(NetworkPrinterSend, DeliversExactlyTheBytesThenCloses)
{
    LoopbackPrinter printer;
    // 251 is prime, so the pattern does not line up with power-of-two block sizes, and a lost or
    // swapped block shows up in the comparison.
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i % 251));
    EXPECT_TRUE(run(core::sendToNetworkPrinter(QStringLiteral("127.0.0.1"), printer.port(), bytes, testsupport::loopbackNet(), testsupport::systemClock())));
    // The send can finish before the printer's side has read everything, so the bytes are compared
    // only after the close is seen.
    ASSERT_TRUE(spinUntil([&] { return printer.closedBySender; }));
    EXPECT_EQ(printer.received, bytes);
}

TEST(NetworkPrinterSend, EmptyStreamStillConnectsWaitsAndCloses)
{
    LoopbackPrinter printer;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(run(core::sendToNetworkPrinter(QStringLiteral("127.0.0.1"), printer.port(), {}, testsupport::loopbackNet(), testsupport::systemClock())));
    // This runs on the system clock, so the settle wait takes real time even with nothing to
    // write.
    EXPECT_GE(t.elapsed(), core::kNetSettleMs);
    ASSERT_TRUE(spinUntil([&] { return printer.closedBySender; }));
    EXPECT_TRUE(printer.received.isEmpty());
}

TEST(NetworkPrinterSend, FailuresAnswerFalse)
{
    // A peer that drops the connection while a large job is being written.
    LoopbackPrinter dropping(true);
    // 32 MiB is meant to be more than the socket buffers take at once, so the write is still under
    // way when the peer drops.
    EXPECT_FALSE(run(core::sendToNetworkPrinter(QStringLiteral("127.0.0.1"), dropping.port(),
                                                QByteArray(32 * 1024 * 1024, 'x'), testsupport::loopbackNet(),
                                                testsupport::systemClock())));

    // A port nobody listens on.
    quint16 closedPort = 0;
    {
        // The probe server obtains a free port and gives it up at the end of the scope, leaving a
        // port number with no listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    EXPECT_FALSE(run(core::sendToNetworkPrinter(QStringLiteral("127.0.0.1"), closedPort, "x", testsupport::loopbackNet(), testsupport::systemClock())));

    // Ports outside 1–65535 never wrap onto a real one.
    for (int port : {0, -1, 65536, 65536 + 9100})
        EXPECT_FALSE(run(core::sendToNetworkPrinter(QStringLiteral("127.0.0.1"), port, "x", testsupport::loopbackNet(), testsupport::systemClock()))) << port;
}

// A connector whose connections never complete, on a manual clock.
class StuckConnector final : public core::NetConnector
{
public:
    // Each link counts itself in its owner's alive field for as long as it exists, which shows the
    // test when the sender lets go of it. The connector must outlive its links.
    class StuckLink final : public core::NetLink
    {
    public:
        explicit StuckLink(StuckConnector &owner) : _owner(owner) { ++_owner.alive; }
        ~StuckLink() override { --_owner.alive; }
        QCoro::Task<bool> open(QString, quint16) override
        {
            // The wait is on the connector's own clock, not the one given to the sender, so
            // advancing the sender's timeout cannot complete the open. The LL suffix keeps the
            // product, 86,400,000, in 64-bit arithmetic.
            co_await base::delay(_owner.farClock, 1000LL * 3600 * 24);
            co_return true;
        }
        QCoro::Task<bool> writeAll(QByteArray) override { co_return true; }
        QCoro::Task<bool> closeLink() override { co_return true; }

    private:
        StuckConnector &_owner;
    };

    std::unique_ptr<core::NetLink> makeLink() override { return std::make_unique<StuckLink>(*this); }
    QCoro::Task<bool> probe(QString, quint16, int) override { co_return false; }
    std::optional<QList<QStringList>> interfaceAddresses() override { return QList<QStringList>{}; }

    base::ManualClock farClock; // never advanced
    int alive = 0;
};

TEST(NetworkPrinterSend, ConnectTimesOutAfterTwoSecondsAndDropsTheLink)
{
    StuckConnector connector;
    base::ManualClock clock;
    std::optional<bool> result;
    // The lambda captures nothing and takes pointers as parameters: parameters are copied into the
    // coroutine frame, while captures would die with the temporary lambda.
    base::spawn([](StuckConnector *c, base::ManualClock *k, std::optional<bool> *out) -> QCoro::Task<> {
        *out = co_await core::sendToNetworkPrinter(QStringLiteral("192.0.2.1"), 9100, "x", *c, *k);
    }(&connector, &clock, &result), QStringLiteral("send"));
    // The send has to reach its connect wait before the clock moves, or the timeout would be
    // counted from a later start.
    testsupport::spin();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(connector.alive, 1);
    // One millisecond short of the limit gives no answer; the next one ends the wait.
    clock.advance(core::kNetConnectTimeoutMs - 1);
    testsupport::spin();
    EXPECT_FALSE(result.has_value());
    clock.advance(1);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // The link is destroyed on timeout, not left behind with its open still pending.
    EXPECT_EQ(connector.alive, 0);
}

// Discovery over injected interfaces and a fake probe: nothing leaves the process.
class FakeNetwork final : public core::NetConnector
{
public:
    std::unique_ptr<core::NetLink> makeLink() override { return nullptr; }
    // Each probe lasts its full timeout on the manual clock, found or not, so probes started
    // together overlap and maxInFlight records the peak.
    QCoro::Task<bool> probe(QString host, quint16 port, int timeoutMs) override
    {
        probed.push_back(host);
        EXPECT_EQ(port, 9100);
        EXPECT_EQ(timeoutMs, 700);
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        co_await base::delay(clock, timeoutMs);
        --inFlight;
        co_return printers.count(host) > 0;
    }
    std::optional<QList<QStringList>> interfaceAddresses() override { return interfaces; }

    std::optional<QList<QStringList>> interfaces;
    std::set<QString> printers;
    QStringList probed;
    int inFlight = 0;
    int maxInFlight = 0;
    base::ManualClock clock;
};

// Each round spins so that waiting probes start, then advances 700 ms to end them. With 253 hosts
// and 48 at a time, five rounds cover 240 and a sixth the last 13, so 20 rounds are ample, and a
// stuck scan fails instead of hanging.
QStringList discover(FakeNetwork &net)
{
    std::optional<QStringList> out;
    base::spawn([](FakeNetwork *n, std::optional<QStringList> *o) -> QCoro::Task<> {
        *o = co_await core::discoverNetworkPrinters(*n);
    }(&net, &out), QStringLiteral("discover"));
    for (int i = 0; i < 20 && !out; ++i) {
        testsupport::spin();
        net.clock.advance(700);
    }
    // Lets the results released by the last advance reach the output.
    testsupport::spin();
    EXPECT_TRUE(out.has_value());
    return out.value_or(QStringList{});
}

struct CandidateCase
{
    const char *name;
    QList<QStringList> interfaces;
    int count;
    QStringList absent;
    QString first;
};

TEST(NetworkPrinterDiscovery, CandidatesCoverPrivateNetworksOnly)
{
    // One network offers the hosts 1 to 254 less the machine's own address, which makes 253. Two
    // interfaces on the same network leave out both own addresses, giving 252, and two separate
    // networks give 2 × 253 = 506.
    const CandidateCase cases[] = {
        {"home network", {{"192.168.1.20"}}, 253, {"192.168.1.20", "192.168.1.0", "192.168.1.255"}, "192.168.1.1"},
        {"below 172.16", {{"172.15.0.5"}}, 0, {}, {}},
        {"above 172.31", {{"172.32.0.5"}}, 0, {}, {}},
        {"172.16 is private", {{"172.16.0.5"}}, 253, {"172.16.0.5"}, "172.16.0.1"},
        {"link-local, public, loopback", {{"169.254.3.4", "8.8.8.8", "127.0.0.1", "fe80::1"}}, 0, {}, {}},
        {"ten network", {{"10.1.2.3"}}, 253, {"10.1.2.3"}, "10.1.2.1"},
        {"two interfaces, one network", {{"192.168.1.20"}, {"192.168.1.30"}}, 252, {"192.168.1.20", "192.168.1.30"},
         "192.168.1.1"},
        {"two networks", {{"192.168.1.20", "10.0.0.7"}}, 506, {"192.168.1.20", "10.0.0.7"}, "192.168.1.1"},
        {"odd text", {{"192.168.1", "192.168.1.2.3", "abc"}}, 0, {}, {}},
    };
    for (const CandidateCase &c : cases) {
        const QStringList got = core::networkPrinterCandidates(c.interfaces);
        EXPECT_EQ(got.size(), c.count) << c.name;
        // The set drops repeats, so equal sizes mean no host is listed twice, even when two
        // interfaces share a network.
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()).size(), got.size()) << c.name;
        for (const QString &a : c.absent)
            EXPECT_FALSE(got.contains(a)) << c.name << " " << a.toStdString();
        if (!c.first.isEmpty())
            EXPECT_EQ(got.value(0), c.first) << c.name;
    }
}

TEST(NetworkPrinterDiscovery, FindsPrintersInNumericOrderWithFortyEightWorkers)
{
    FakeNetwork net;
    net.interfaces = QList<QStringList>{{"192.168.1.20"}};
    // As text, .100 sorts before .9, so the expected order can only come from comparing numbers.
    net.printers = {"192.168.1.100", "192.168.1.9"};
    const QStringList found = discover(net);
    EXPECT_EQ(found, (QStringList{"192.168.1.9", "192.168.1.100"}));
    EXPECT_EQ(net.probed.size(), 253);
    // There are more hosts than workers, so the peak reaches the worker limit.
    EXPECT_EQ(net.maxInFlight, 48);
    for (const QString &h : net.probed)
        EXPECT_TRUE(h.startsWith(QLatin1String("192.168.1."))) << h.toStdString();
}

TEST(NetworkPrinterDiscovery, NothingToScanGivesAnEmptyList)
{
    FakeNetwork unlisted; // interfaces cannot be listed
    EXPECT_TRUE(discover(unlisted).isEmpty());
    FakeNetwork publicOnly;
    publicOnly.interfaces = QList<QStringList>{{"203.0.113.5", "169.254.1.1"}};
    EXPECT_TRUE(discover(publicOnly).isEmpty());
    // Neither address belongs to a private network, so the scan ends without a single probe.
    EXPECT_TRUE(publicOnly.probed.isEmpty());
}

TEST(NetworkPrinterDiscovery, SortsByNumericValue)
{
    // The host with a part that is not a number goes ahead of the numeric ones, and 10 comes
    // before 192.
    QStringList hosts{"192.168.1.100", "10.0.0.2", "192.168.1.9", "x.1.1.1"};
    core::sortHostsNumerically(hosts);
    EXPECT_EQ(hosts, (QStringList{"x.1.1.1", "10.0.0.2", "192.168.1.9", "192.168.1.100"}));
}

} // namespace
