/*
 * Keeps an HTTP event stream open and cuts the incoming bytes into lines, then into events closed
 * by a blank line. Network signals drive the parsing, so nothing arrives unless the event loop
 * runs; waitForClientId spins it until the first event or the end of the stream. An unfinished
 * line waits in the buffer for the next read.
 */
#include "event_stream_reader.h"

#include "support/async_test.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace servertest {

EventStreamReader::EventStreamReader(QNetworkAccessManager &nam, const QUrl &url)
{
    QNetworkRequest req(url);
    req.setRawHeader("Accept", "text/event-stream");
    req.setRawHeader("Cache-Control", "no-cache");
    req.setTransferTimeout(0);
    _reply = nam.get(req);
    connect(_reply, &QNetworkReply::readyRead, this, &EventStreamReader::onReadyRead);
    // Reads the last bytes before setting the flag, so a waiter woken by it sees the final events.
    connect(_reply, &QNetworkReply::finished, this, [this] {
        onReadyRead();
        _finished = true;
    });
}

EventStreamReader::~EventStreamReader()
{
    if (_reply) {
        // Must precede abort, which emits finished and would call back into an object being
        // destroyed.
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
}

QString EventStreamReader::waitForClientId(int timeoutMs)
{
    testsupport::spinUntil([this] { return !_events.empty() || _finished; }, timeoutMs);
    if (_events.empty() || _events.front().name != QLatin1String("PB_CONNECT"))
        return {};
    const QByteArray &d = _events.front().data;
    const int at = d.indexOf("\"clientId\":\"");
    if (at < 0)
        return {};
    // 12 is the length of the searched text: in {"clientId":"ab1"} it is found at 1, so the id
    // starts at 13.
    const int from = at + 12;
    return QString::fromUtf8(d.mid(from, d.indexOf('"', from) - from));
}

int EventStreamReader::changeCount() const
{
    int n = 0;
    for (const auto &e : _events)
        if (e.name != QLatin1String("PB_CONNECT"))
            ++n;
    return n;
}

void EventStreamReader::onReadyRead()
{
    if (!_reply)
        return;
    _buffer += _reply->readAll();
    qsizetype from = 0, nl;
    while ((nl = _buffer.indexOf('\n', from)) >= 0) {
        QByteArray line = _buffer.mid(from, nl - from);
        from = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            if (!_name.isEmpty() || !_data.isEmpty())
                _events.push_back({_name, _data});
            _name.clear();
            _data.clear();
        } else if (line.startsWith("event:")) {
            _name = QString::fromUtf8(line.mid(6).trimmed());
        } else if (line.startsWith("data:")) {
            if (!_data.isEmpty())
                _data += '\n';
            _data += line.mid(5).trimmed();
        } else if (line.startsWith(':')) {
            ++_comments;
        }
    }
    _buffer.remove(0, from); // once per read: removing line by line is quadratic in a burst
}

} // namespace servertest
