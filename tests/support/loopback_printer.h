#pragma once

// A network receipt printer on loopback: it accepts every connection and keeps what each one
// sent as one stream, in the order the connections came.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace testsupport {

struct LoopbackPrinter
{
    LoopbackPrinter()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            const size_t n = streams.size();
            streams.emplace_back();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, n] { streams[n] += s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, s, n] {
                streams[n] += s->readAll();
                ++closed;
                s->deleteLater();
            });
        });
    }
    quint16 port() const { return server.serverPort(); }
    // The first connection's bytes; empty before any came.
    QByteArray stream() const { return streams.empty() ? QByteArray() : streams.front(); }

    QTcpServer server;
    std::vector<QByteArray> streams;
    size_t closed = 0; // connections the sender has closed
};

} // namespace testsupport
