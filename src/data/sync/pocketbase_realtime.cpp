/*
 * Holds one server-sent-event connection to the server and turns its change events into one
 * debounced callback. start() leads through reconnect() to connectStream(); the reply's signals
 * feed the parser, the client id in PB_CONNECT leads to subscribe(), and only an accepted
 * subscription marks the channel connected. Failures meet in lost(), which reconnects after a
 * growing delay. The state that ties this together is _generation: stop() and each new attempt
 * raise it, and callbacks carrying an older number stop early, so late signals and replies of a
 * dropped connection cannot disturb its successor.
 */
#include "data/sync/pocketbase_realtime.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/http.h"
#include "base/log.h"
#include "base/random.h"
#include "data/sync/event_stream_parser.h"
#include "data/sync/pocketbase_target.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace data {

using base::Json;

namespace {

// Any path, query or fragment in the base is replaced, not extended.
QUrl realtimeUrl(const QUrl &base)
{
    QUrl url = base;
    url.setPath(QStringLiteral("/api/realtime"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// The token travels in this POST, not in the stream's GET; the client id ties the POST to the open
// stream.
base::HttpRequest subscription(const QUrl &base, const QString &clientId, const QString &token, int timeoutMs)
{
    Json topics = Json::array();
    for (const QString &t : PocketBaseRealtime::topics())
        topics.push_back(t.toStdString());
    Json body = Json::object();
    body["clientId"] = clientId.toStdString();
    body["subscriptions"] = topics;
    base::HttpRequest req;
    req.method = "POST";
    req.url = realtimeUrl(base);
    req.setJson(body);
    if (!token.isEmpty())
        req.setHeader("Authorization", token.toUtf8());
    req.timeoutMs = timeoutMs;
    return req;
}

// Tells two failures apart for onEvent(): `isObject` is false when the data does not parse or is
// not an object; an empty result with `isObject` true means the id is missing, empty or not a
// string.
std::optional<QString> clientIdOf(const QString &data, bool &isObject)
{
    const auto json = base::tryParseJson(data.toUtf8());
    isObject = json && json->is_object();
    if (!isObject)
        return std::nullopt;
    auto it = json->find("clientId");
    if (it == json->end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// A null `random` gives a generator seeded by the system; passing one makes the delays of
// backoffMs() repeatable.
PocketBaseRealtime::PocketBaseRealtime(QString serverUrl, std::function<void()> onChange, base::Clock &clock,
        std::unique_ptr<base::Random> random, int timeoutMs)
    : _base(PocketBaseTarget::guard(serverUrl))
    , _onChange(std::move(onChange))
    , _clock(clock)
    , _random(random ? std::move(random)
                     : std::make_unique<base::SeededRandom>(QRandomGenerator::system()->generate64()))
    , _timeoutMs(timeoutMs)
    , _nam(std::make_unique<QNetworkAccessManager>())
{}

PocketBaseRealtime::~PocketBaseRealtime()
{
    stop();
}

namespace {

const QStringList &watchedCollections()
{
    static const QStringList c{QStringLiteral("orders"), QStringLiteral("docs"), QStringLiteral("stock_moves")};
    return c;
}

} // namespace

const QStringList &PocketBaseRealtime::topics()
{
    static const QStringList t = [] {
        QStringList out;
        for (const QString &c : watchedCollections())
            out << c + QStringLiteral("/*");
        return out;
    }();
    return t;
}

// Uses the same list as topics(), so what is subscribed and what is recognised cannot drift apart.
// "orders" and "orders/abc" match, "orders2" does not.
bool PocketBaseRealtime::isChangeEvent(const QString &name)
{
    for (const QString &c : watchedCollections())
        if (name == c || name.startsWith(c + QLatin1Char('/')))
            return true;
    return false;
}

void PocketBaseRealtime::start(const QString &token)
{
    // The same token keeps the running stream; another one replaces it at once, since the
    // subscription was made with the old token.
    if (_running && token == _token)
        return;
    _token = token;
    _running = true;
    reconnect(true);
}

void PocketBaseRealtime::stop()
{
    _running = false;
    // A subscription request in flight is not ended by closeStream(), and subscribe() checks only
    // this number: without the step its reply could mark a stopped channel connected.
    ++_generation;
    if (_debounceTimer)
        _clock.cancel(std::exchange(_debounceTimer, 0));
    if (_reconnectTimer)
        _clock.cancel(std::exchange(_reconnectTimer, 0));
    closeStream();
    setConnected(false);
}

// Half of the delay is fixed and half random, so that clients cut off together do not return
// together. After 1 failure the full delay is 2000 ms and the wait 1000 to 2000 ms; from 6
// failures on, 64000 is capped to 60000 and the wait is 30 to 60 s.
qint64 PocketBaseRealtime::backoffMs()
{
    const int f = std::min(_failures, 6);
    const qint64 full = std::min<qint64>(qint64(1000) << f, 60000);
    const qint64 half = full / 2;
    return half + qint64(_random->bounded(quint32(half + 1)));
}

void PocketBaseRealtime::reconnect(bool immediate)
{
    if (_reconnectTimer)
        _clock.cancel(std::exchange(_reconnectTimer, 0));
    closeStream();
    setConnected(false);
    if (!_running)
        return;
    // Taken before the wait, not after it, so a late report from the old connection can neither
    // count as another failure nor restart the timer.
    const quint64 g = ++_generation;
    if (immediate) {
        connectStream(g);
        return;
    }
    _reconnectTimer = _clock.callAfter(backoffMs(), this, [this, g] {
        _reconnectTimer = 0;
        connectStream(g);
    });
}

void PocketBaseRealtime::lost(quint64 g)
{
    // One breakdown may be reported by several signals; the first raises the generation through
    // reconnect(), so the others end here and _failures grows once per attempt.
    if (g != _generation || !_running)
        return;
    ++_failures;
    reconnect(false);
}

void PocketBaseRealtime::connectStream(quint64 g)
{
    if (!_running || g != _generation)
        return;
    // Manager and parser are new for each connection: the manager owns the reply and goes with it,
    // and half an event left by the old stream must not run into the new one.
    _streamNam = new QNetworkAccessManager(this);
    _parser = std::make_unique<EventStreamParser>();
    _headersChecked = false;
    QNetworkRequest req(realtimeUrl(_base));
    req.setRawHeader("Accept", "text/event-stream");
    req.setRawHeader("Cache-Control", "no-cache");
    req.setTransferTimeout(0); // an idle stream is healthy; only the headers are timed
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = _streamNam->get(req);
    _stream = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, g] { onHeaders(g); });
    connect(reply, &QNetworkReply::readyRead, this, [this, g] { onData(g); });
    connect(reply, &QNetworkReply::finished, this, [this, g] { onFinished(g); });
    armAnswerTimer(g);
}

// One timer serves two waits in turn, first for the stream's headers and then for the
// subscription's reply; arming it again drops the earlier wait.
void PocketBaseRealtime::armAnswerTimer(quint64 g)
{
    if (_answerTimer)
        _clock.cancel(_answerTimer);
    _answerTimer = _clock.callAfter(_timeoutMs, this, [this, g] {
        _answerTimer = 0;
        if (g == _generation) {
            noteOutage(QStringLiteral("realtime: no answer within %1 ms").arg(_timeoutMs));
            lost(g);
        }
    });
}

void PocketBaseRealtime::cancelAnswerTimer()
{
    if (_answerTimer)
        _clock.cancel(std::exchange(_answerTimer, 0));
}

void PocketBaseRealtime::onHeaders(quint64 g)
{
    // Reached from three signals; the flag lets only the first call that sees a status judge it.
    if (g != _generation || _headersChecked || !_stream)
        return;
    const int status = _stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return; // no status line yet
    _headersChecked = true;
    cancelAnswerTimer();
    if (status != 200) {
        noteOutage(QStringLiteral("realtime %1").arg(status));
        lost(g);
    }
}

void PocketBaseRealtime::onData(quint64 g)
{
    if (g != _generation || !_stream)
        return;
    // The body of a refused request must not reach the parser. onHeaders() may have called lost(),
    // which raises the generation, so both conditions are checked again.
    if (!_headersChecked) {
        onHeaders(g);
        if (g != _generation || !_headersChecked)
            return;
    }
    const std::vector<EventStreamParser::Event> events = _parser->feed(_stream->readAll());
    const bool failed = _parser->failed();
    for (const EventStreamParser::Event &e : events) {
        // Handling an event may drop the connection; the rest of this batch then belongs to the
        // old one.
        if (g != _generation)
            return;
        onEvent(g, e.name, e.data);
    }
    // Acted on after the loop, so events completed before the bad bytes are still delivered.
    if (failed && g == _generation) {
        noteOutage(QStringLiteral("realtime: stream is not UTF-8"));
        lost(g);
    }
}

void PocketBaseRealtime::onFinished(quint64 g)
{
    if (g != _generation || !_stream)
        return;
    if (!_headersChecked)
        onHeaders(g);
    // A status other than 200 has already gone through lost() in onHeaders(); a reply that ended
    // without any status goes on and is reported below.
    if (g != _generation)
        return;
    // The stream ended or failed: either way the channel is down.
    noteOutage(_stream->error() == QNetworkReply::NoError
                    ? QStringLiteral("realtime: stream ended")
                    : QStringLiteral("realtime: stream failed (%1)").arg(_stream->errorString()));
    lost(g);
}

void PocketBaseRealtime::onEvent(quint64 g, const QString &name, const QString &data)
{
    if (g != _generation)
        return;
    if (name == QStringLiteral("PB_CONNECT")) {
        bool isObject = false;
        const std::optional<QString> clientId = clientIdOf(data, isObject);
        if (!isObject) {
            // This event fails alone; the stream stays open until it ends or errs.
            base::logLine(QStringLiteral("realtime: PB_CONNECT without a JSON object"));
            return;
        }
        // Without an id no subscription can be made on this stream, so a new connection is tried.
        if (!clientId) {
            lost(g);
            return;
        }
        armAnswerTimer(g); // the subscription's reply is timed like the headers
        base::spawn(subscribe(g, *clientId), QStringLiteral("realtime subscribe"));
        return;
    }
    // The event's data is not read: its name alone asks for a pull.
    if (isChangeEvent(name))
        fire();
}

QCoro::Task<> PocketBaseRealtime::subscribe(quint64 g, QString clientId)
{
    // The object may be destroyed during the await, so everything after it goes through this
    // pointer. `clientId` is taken by value because the coroutine outlives the caller's string.
    QPointer<PocketBaseRealtime> self(this);
    base::HttpRequest req = subscription(_base, clientId, _token, _timeoutMs);
    const base::HttpReply r = co_await base::send(*_nam, std::move(req));
    // Counted before the generation check, so replies to replaced connections count too.
    if (self)
        ++self->_subscriptionReplies;
    if (!self || g != self->_generation)
        co_return; // stopped, replaced or timed out meanwhile
    self->cancelAnswerTimer();
    if (r.status == 0 || r.status > 299) {
        self->noteOutage(r.status == 0 ? QStringLiteral("subscribe: ") + r.networkError
                                    : QStringLiteral("subscribe %1").arg(r.status));
        self->lost(g);
        co_return;
    }
    // Reset here and not when the headers arrive: a server that opens the stream but refuses the
    // subscription must still be met with growing delays.
    self->_failures = 0;
    self->_outageNoted = false;
    self->setConnected(true);
    self->fire(); // pull what changed while the channel was down
}

// Each call restarts the wait, so a burst of events gives one callback, kDebounceMs after the last
// of them.
void PocketBaseRealtime::fire()
{
    if (_debounceTimer)
        _clock.cancel(_debounceTimer);
    _debounceTimer = _clock.callAfter(kDebounceMs, this, [this] {
        _debounceTimer = 0;
        if (_running && _onChange)
            _onChange();
    });
}

void PocketBaseRealtime::noteOutage(const QString &what)
{
    // One line per outage: the back-off attempts that follow fail the same way.
    if (std::exchange(_outageNoted, true))
        return;
    base::logLine(what);
}

void PocketBaseRealtime::setConnected(bool on)
{
    _connected = on;
}

void PocketBaseRealtime::closeStream()
{
    cancelAnswerTimer();
    // The reply lives on until the deferred deletion and may still emit signals; they must no
    // longer reach this object.
    if (_stream)
        _stream->disconnect(this);
    _stream.clear();
    // Deleted later, with its reply and connection: this may run inside one of the reply's
    // own signals, where aborting it would re-enter the reply.
    if (_streamNam)
        std::exchange(_streamNam, nullptr)->deleteLater();
}

} // namespace data
