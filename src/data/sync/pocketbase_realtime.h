#pragma once

// The shop server's realtime channel: one server-sent-event stream, subscribed to the three
// synchronised collections, that calls the change callback 400 ms after the last event of a
// burst so the sync driver pulls at once instead of waiting for its timer. It carries no
// data itself. Every (re)connection is followed by one callback too, so what changed while
// the channel was down is pulled. Event-loop thread; timers on the injected clock.
//
//   stopped --start--> connecting(g) --PB_CONNECT, subscribed--> connected
//      ^                  |   ^                                     |
//      |                  |   +--- reconnect timer (back-off) <-----+-- stream error or end,
//      |                  +--- 401, time-out, bad subscription -----+   failed subscription
//      +--- stop() from any state: generation + 1, so every late reply, line and timer of an
//           older connection is void
//
// Back-off after the n-th loss in a row: half of min(2^min(n, 6) s, 60 s) plus a random part
// of up to as much again (1-2 s, 2-4 s, ... 30-60 s); a successful subscription resets n.
// The 20-s limit covers the connection and its headers only: an idle stream stays open.

#include "base/random.h"
#include "data/sync/realtime_link.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace base {
class Clock;
}

namespace data {

class EventStreamParser;

// A QObject only to be the context of its connections and timers (they die with it).
class PocketBaseRealtime final : public QObject, public RealtimeLink
{
public:
    static constexpr qint64 kDebounceMs = 400;
    static constexpr int kTimeoutMs = 20000;

    // Checks the address as the record target does (core::ArgumentError when refused).
    // `random` draws the back-off (an ordinary generator; null: one seeded from the system).
    PocketBaseRealtime(QString serverUrl, std::function<void()> onChange, base::Clock &clock,
            std::unique_ptr<base::Random> random = nullptr, int timeoutMs = kTimeoutMs);
    ~PocketBaseRealtime() override;

    void start(const QString &token) override;
    void stop() override;
    bool connected() const override { return _connected; }
    // Replies to subscription requests taken in so far, whatever they said and whether the
    // link still wanted them (a late one after stop() is counted and dropped).
    int subscriptionReplies() const { return _subscriptionReplies; }

    // "orders/*", "docs/*", "stock_moves/*": every record of the three collections, named
    // as the shops' servers name them now (the bare collection name is an old alias there).
    static const QStringList &topics();
    // True for an event named by one of the three collections, alone or followed by "/"
    // and more (the topic it was subscribed under, or one record's id).
    static bool isChangeEvent(const QString &name);

private:
    void reconnect(bool immediate);
    void connectStream(quint64 generation);
    void lost(quint64 generation);
    void onHeaders(quint64 generation);
    void onData(quint64 generation);
    void onFinished(quint64 generation);
    void onEvent(quint64 generation, const QString &name, const QString &data);
    QCoro::Task<> subscribe(quint64 generation, QString clientId);
    void armAnswerTimer(quint64 generation);
    void cancelAnswerTimer();
    void fire();
    void setConnected(bool on);
    void noteOutage(const QString &what);
    void closeStream();
    qint64 backoffMs();

    QUrl _base;
    std::function<void()> _onChange;
    base::Clock &_clock;
    std::unique_ptr<base::Random> _random;
    int _timeoutMs;

    QString _token;
    bool _running = false;
    bool _connected = false;
    int _failures = 0;
    bool _outageNoted = false; // the current outage is logged
    quint64 _generation = 0;
    quint64 _debounceTimer = 0;
    quint64 _reconnectTimer = 0;
    quint64 _answerTimer = 0; // the headers of the stream, then the subscription's reply

    // The stream has a manager of its own: Qt opens at most six connections per host and
    // manager, and an open stream must never hold up the subscription request.
    std::unique_ptr<QNetworkAccessManager> _nam;
    QNetworkAccessManager *_streamNam = nullptr;
    QPointer<QNetworkReply> _stream;
    bool _headersChecked = false;
    int _subscriptionReplies = 0;
    std::unique_ptr<EventStreamParser> _parser;
};

} // namespace data
