/*
 * Delivers bytes to a network printer and scans the local networks for hosts that accept a
 * connection. Socket signals are turned into awaitable outcomes: a watch is set up before the
 * socket operation starts, the first outcome is recorded, and the waiting coroutine resumes from
 * the event loop. Sending runs open, write, a pause and close in that order, giving up at the
 * first step that fails. Scanning lets a fixed number of workers draw hosts from one shared list,
 * then sorts those that answered. The shared counter has no lock, so all of it must stay on one
 * event-loop thread.
 */
#include "core/print/transport/net_print_io.h"

#include "base/log.h"
#include "base/with_timeout.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <set>

namespace core {

namespace {

enum class SocketWait
{
    Connected,
    Flushed,
    Closed,
};

// Waits for one outcome of a socket: the awaited state, an error, the peer going away, the
// socket's destruction or the time-out. The coroutine resumes from the event loop, never
// inside the socket's own signal, so the waiting side may delete the socket at once.
struct SocketState
{
    std::optional<bool> result;
    std::coroutine_handle<> waiter;
    QList<QMetaObject::Connection> connections;
};

void finish(const std::shared_ptr<SocketState> &state, bool ok)
{
    // The first outcome wins. One failure can raise several signals, such as an error followed by
    // a disconnect, and a second resume of the same coroutine would be undefined behaviour.
    if (state->result)
        return;
    state->result = ok;
    for (const auto &c : state->connections)
        QObject::disconnect(c);
    state->connections.clear();
    // With no waiter yet, the result is only recorded, and the awaiter then finds it ready and
    // does not suspend.
    if (auto h = std::exchange(state->waiter, {}))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

struct SocketAwaiter
{
    std::shared_ptr<SocketState> state;
    bool await_ready() const noexcept { return state->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    bool await_resume() const noexcept { return state->result.value_or(false); }
};

std::shared_ptr<SocketState> watch(QTcpSocket *socket, SocketWait wait, int timeoutMs)
{
    auto state = std::make_shared<SocketState>();
    auto &c = state->connections;
    // Without this, a coroutine waiting on a socket that gets deleted would never resume.
    c << QObject::connect(socket, &QObject::destroyed, [state] { finish(state, false); });
    c << QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                          [state, wait](QAbstractSocket::SocketError e) {
                              // A peer that closes after our own close is the close we wait for.
                              finish(state, wait == SocketWait::Closed && e == QAbstractSocket::RemoteHostClosedError);
                          });
    switch (wait) {
    case SocketWait::Connected:
        c << QObject::connect(socket, &QAbstractSocket::connected, socket, [state] { finish(state, true); });
        break;
    case SocketWait::Flushed:
        c << QObject::connect(socket, &QIODevice::bytesWritten, socket, [state, socket](qint64) {
            // The signal comes for each chunk: with 5000 bytes queued and 2000 written, 3000
            // remain and the wait goes on. Zero means the system has taken the data, not that it
            // is printed.
            if (socket->bytesToWrite() == 0)
                finish(state, true);
        });
        c << QObject::connect(socket, &QAbstractSocket::disconnected, socket, [state] { finish(state, false); });
        break;
    case SocketWait::Closed:
        c << QObject::connect(socket, &QAbstractSocket::disconnected, socket, [state] { finish(state, true); });
        break;
    }
    // Zero sets no limit. The timer belongs to the socket and goes with it; if it fires after
    // another outcome, its connection has already been cut.
    if (timeoutMs > 0) {
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        c << QObject::connect(timer, &QTimer::timeout, socket, [state] { finish(state, false); });
        timer->start(timeoutMs);
    }
    return state;
}

class TcpLink final : public NetLink
{
public:
    TcpLink() : _socket(new QTcpSocket)
    {
        // A printer that drops the connection before we close it may not have taken it all.
        QObject::connect(_socket, &QAbstractSocket::errorOccurred, _socket, [gone = _peerGone] { *gone = true; });
    }
    ~TcpLink() override
    {
        if (_socket) {
            // Drops the connection at once, along with unsent data. Deletion is deferred because
            // this may run while the socket is still handling an event.
            _socket->abort();
            _socket->deleteLater();
        }
    }

    QCoro::Task<bool> open(QString host, quint16 port) override
    {
        // The coroutine may resume after the link has been destroyed, so from here on it uses this
        // local pointer, which turns null with the socket, and not the member.
        QPointer<QTcpSocket> socket = _socket;
        auto state = watch(socket, SocketWait::Connected, 0);
        socket->connectToHost(host, port);
        const bool ok = co_await SocketAwaiter{state};
        co_return ok && socket && socket->state() == QAbstractSocket::ConnectedState;
    }

    QCoro::Task<bool> writeAll(QByteArray bytes) override
    {
        QPointer<QTcpSocket> socket = _socket;
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            co_return false;
        if (bytes.isEmpty())
            co_return true;
        auto state = watch(socket, SocketWait::Flushed, 0);
        if (socket->write(bytes) != bytes.size()) {
            // A short write fails the job. Settling the state here cuts its signal connections, as
            // nobody will await it.
            finish(state, false);
            co_return false;
        }
        co_return co_await SocketAwaiter{state};
    }

    QCoro::Task<bool> closeLink() override
    {
        QPointer<QTcpSocket> socket = _socket;
        if (!socket)
            co_return false;
        // This must come before the state check: a socket the printer dropped is also unconnected,
        // and would otherwise count as closed in order.
        if (*_peerGone)
            co_return false;
        if (socket->state() == QAbstractSocket::UnconnectedState)
            co_return true;
        auto state = watch(socket, SocketWait::Closed, kNetConnectTimeoutMs);
        socket->disconnectFromHost();
        // With nothing left to send, the socket can disconnect within the call itself, so the
        // answer is given without waiting.
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            finish(state, true);
            co_return true;
        }
        co_return co_await SocketAwaiter{state};
    }

private:
    QPointer<QTcpSocket> _socket;
    // Shared with the error handler, which holds its own reference because the socket can outlive
    // this object until its deferred deletion.
    std::shared_ptr<bool> _peerGone = std::make_shared<bool>(false);
};

class PlatformConnector final : public NetConnector
{
public:
    std::unique_ptr<NetLink> makeLink() override { return std::make_unique<TcpLink>(); }

    QCoro::Task<bool> probe(QString host, quint16 port, int timeoutMs) override
    {
        auto *raw = new QTcpSocket;
        QPointer<QTcpSocket> socket = raw;
        auto state = watch(raw, SocketWait::Connected, timeoutMs);
        raw->connectToHost(host, port);
        const bool ok = co_await SocketAwaiter{state};
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
        co_return ok;
    }

    std::optional<QList<QStringList>> interfaceAddresses() override
    {
        QList<QStringList> out;
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
            QStringList addrs;
            for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
                if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                    addrs << entry.ip().toString();
            }
            // An interface without IPv4 still adds an empty list, which yields no candidates.
            out << addrs;
        }
        return out;
    }
};

// Runs the send steps; the caller bounds the connect with its time-out.
QCoro::Task<bool> sendSteps(NetLink *link, QString host, quint16 port, QByteArray bytes, base::Clock *clock)
{
    try {
        auto opening = base::withTimeout(clock, kNetConnectTimeoutMs, link->open(host, port));
        const bool connected = co_await std::move(opening);
        if (!connected)
            co_return false;
    } catch (const base::TimeoutError &) {
        co_return false;
    }
    if (!co_await link->writeAll(bytes))
        co_return false;
    // Flushed data may still be in transit or in the printer's buffer, hence the pause before
    // closing.
    co_await base::delay(*clock, kNetSettleMs);
    co_return co_await link->closeLink();
}

int partValue(const QString &part)
{
    bool ok = false;
    const int v = part.toInt(&ok);
    return ok ? v : 0;
}

quint64 hostValue(const QString &host)
{
    quint64 v = 0;
    // Reads the parts as base-256 digits, so a host ending in .9 sorts before one ending in .10,
    // which text order would reverse. Final parts 1 and 2 contribute 1 * 256 + 2 = 258.
    for (const QString &part : host.split(QLatin1Char('.')))
        v = v * 256 + quint64(std::max(0, partValue(part)));
    return v;
}

bool isPrivate(const QStringList &parts)
{
    // Needs at least two parts; the caller checks for four first. With 172 in front, 16 and 31
    // pass while 15 and 32 do not.
    const int a = partValue(parts[0]);
    const int b = partValue(parts[1]);
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

QCoro::Task<> probeWorker(NetConnector *connector, std::shared_ptr<QStringList> candidates,
                          std::shared_ptr<int> next, std::shared_ptr<QStringList> found)
{
    while (*next < candidates->size()) {
        // The index advances before the probe suspends, so no two workers take the same host.
        const QString host = candidates->at((*next)++);
        bool ok = false;
        try {
            ok = co_await connector->probe(host, kRawPrintPort, kNetProbeTimeoutMs);
        } catch (...) {
            // A probe that throws counts as no answer, so one bad host does not end the scan.
            ok = false;
        }
        if (ok)
            found->append(host);
    }
}

} // namespace

std::unique_ptr<NetConnector> NetConnector::makePlatform()
{
    return std::make_unique<PlatformConnector>();
}

QCoro::Task<bool> sendToNetworkPrinter(QString host, int port, QByteArray bytes, NetConnector &connector,
                                       base::Clock &clock)
{
    // Checked before the narrowing to 16 bits below, where 65537 would wrap to port 1.
    if (port < 1 || port > 65535 || host.trimmed().isEmpty())
        co_return false;
    bool ok = false;
    std::unique_ptr<NetLink> link;
    try {
        link = connector.makeLink();
        ok = link && co_await sendSteps(link.get(), host.trimmed(), quint16(port), std::move(bytes), &clock);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("❌ network printer %1:%2: %3").arg(host).arg(port).arg(base::errorText(e)));
        ok = false;
    }
    try {
        // Destroys the link before the result is returned, whether or not the send succeeded.
        link.reset();
    } catch (...) {
    }
    co_return ok;
}

QStringList networkPrinterCandidates(const QList<QStringList> &interfaces)
{
    QStringList prefixes;
    std::set<QString> own;
    for (const QStringList &addrs : interfaces) {
        for (const QString &addr : addrs) {
            const QStringList parts = addr.split(QLatin1Char('.'));
            if (parts.size() != 4 || QHostAddress(addr).isLoopback() || !isPrivate(parts))
                continue;
            const QString prefix = parts.mid(0, 3).join(QLatin1Char('.'));
            if (!prefixes.contains(prefix))
                prefixes << prefix;
            // Own addresses are gathered from all interfaces before any host is listed. Two
            // addresses in one network, say .5 and .9, give one prefix and 254 - 2 = 252
            // candidates.
            own.insert(addr);
        }
    }
    QStringList out;
    for (const QString &prefix : prefixes) {
        for (int i = 1; i <= 254; ++i) {
            const QString host = prefix + QLatin1Char('.') + QString::number(i);
            if (!own.count(host))
                out << host;
        }
    }
    return out;
}

void sortHostsNumerically(QStringList &hosts)
{
    std::stable_sort(hosts.begin(), hosts.end(),
                     [](const QString &a, const QString &b) { return hostValue(a) < hostValue(b); });
}

QCoro::Task<QStringList> discoverNetworkPrinters(NetConnector &connector)
{
    std::optional<QList<QStringList>> interfaces;
    try {
        interfaces = connector.interfaceAddresses();
    } catch (...) {
        interfaces.reset();
    }
    if (!interfaces)
        co_return QStringList();
    // Shared ownership keeps the list, counter and results alive for as long as any worker uses
    // them.
    auto candidates = std::make_shared<QStringList>(networkPrinterCandidates(*interfaces));
    auto next = std::make_shared<int>(0);
    auto found = std::make_shared<QStringList>();
    // Tasks start at once; awaiting them in turn waits for the slowest.
    std::vector<QCoro::Task<>> workers;
    workers.reserve(kNetProbeWorkers);
    // For 252 hosts that all time out, 48 workers need six rounds of 700 ms, about 4.2 s.
    for (int i = 0; i < kNetProbeWorkers; ++i)
        workers.push_back(probeWorker(&connector, candidates, next, found));
    for (auto &w : workers)
        co_await std::move(w);
    // Hosts were added in the order they answered, which varies between scans, so they are sorted
    // before being returned.
    QStringList hosts = *found;
    sortHostsNumerically(hosts);
    co_return hosts;
}

} // namespace core
