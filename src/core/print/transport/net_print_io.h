#pragma once

// Receipt printers on the local network, over raw TCP (port 9100 by default): delivering a
// finished byte stream to one printer, and finding the printers of the private networks this
// computer is on. Nothing here knows the printer's command language. Neither operation throws.

#include "base/clock.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// One TCP connection, as sending needs it. Every step answers false on failure; a step that
// never completes is ended by the caller's time-out and the link is destroyed.
class NetLink
{
public:
    virtual ~NetLink() = default;
    virtual QCoro::Task<bool> open(QString host, quint16 port) = 0;
    virtual QCoro::Task<bool> writeAll(QByteArray bytes) = 0; // written and flushed
    virtual QCoro::Task<bool> closeLink() = 0;                // closed in order
};

// Makes connections (production: QTcpSocket) and probes hosts for an open port.
class NetConnector
{
public:
    virtual ~NetConnector() = default;
    virtual std::unique_ptr<NetLink> makeLink() = 0;
    // Whether `host` accepts a connection on `port` within `timeoutMs`; nothing is sent.
    virtual QCoro::Task<bool> probe(QString host, quint16 port, int timeoutMs) = 0;
    // The IPv4 addresses of every network interface, in the order the system lists them;
    // nullopt when the interfaces cannot be listed.
    virtual std::optional<QList<QStringList>> interfaceAddresses() = 0;

    // The system's sockets and interfaces; the composition root makes one.
    static std::unique_ptr<NetConnector> makePlatform();
};

constexpr int kNetConnectTimeoutMs = 2000;
constexpr int kNetSettleMs = 400; // lets the printer take the data before the close
constexpr int kNetProbeTimeoutMs = 700;
constexpr int kNetProbeWorkers = 48;
constexpr quint16 kRawPrintPort = 9100;

// Connects (2 s), writes everything and waits for it to be flushed, waits 400 ms more, then
// closes. True only when every step succeeded; a port outside 1–65535 answers false at once.
// The connection is destroyed in every case.
QCoro::Task<bool> sendToNetworkPrinter(QString host, int port, QByteArray bytes,
                                       NetConnector &connector, base::Clock &clock);

// The candidate hosts of a scan: for each private /24 network of the given addresses (10/8,
// 172.16/12, 192.168/16; loopback and everything else never), .1 to .254 without this
// computer's own addresses; each network once, in the order first seen.
QStringList networkPrinterCandidates(const QList<QStringList> &interfaces);

// Hosts answering on port 9100, probed by 48 workers at a time, in ascending numeric order.
// Empty when nothing answers or the interfaces cannot be listed.
QCoro::Task<QStringList> discoverNetworkPrinters(NetConnector &connector);

// Sorts dotted addresses by their numeric value (a part that is not a number counts as 0).
void sortHostsNumerically(QStringList &hosts);

} // namespace core
