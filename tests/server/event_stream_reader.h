#pragma once

// Test helper: one open GET /api/realtime stream, its frames parsed into events as they
// arrive (event name, data text, and keep-alive comments counted). Runs on the event loop.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace servertest {

struct SseEvent
{
    QString name;
    QByteArray data;
};

class EventStreamReader : public QObject
{
public:
    EventStreamReader(QNetworkAccessManager &nam, const QUrl &url);
    ~EventStreamReader() override;

    // Spins until PB_CONNECT arrived; its client id, or empty after `timeoutMs`.
    QString waitForClientId(int timeoutMs = 30000);
    const std::vector<SseEvent> &events() const { return _events; }
    int comments() const { return _comments; }
    bool finished() const { return _finished; }
    // Events other than PB_CONNECT.
    int changeCount() const;

private:
    void onReadyRead();

    QPointer<QNetworkReply> _reply;
    QByteArray _buffer;
    QString _name;
    QByteArray _data;
    std::vector<SseEvent> _events;
    int _comments = 0;
    bool _finished = false;
};

} // namespace servertest
