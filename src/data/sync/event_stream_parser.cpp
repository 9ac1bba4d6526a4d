#include "data/sync/event_stream_parser.h"

#include <QStringDecoder>

namespace data {

namespace {

// One event may not grow without bound: a server that never ends a line or an event makes
// the stream fail instead (its client reconnects and pulls).
constexpr qsizetype kMaxEventBytes = 16 * 1024 * 1024;

} // namespace

std::vector<EventStreamParser::Event> EventStreamParser::feed(const QByteArray &bytes)
{
    std::vector<Event> out;
    for (char c : bytes) {
        if (_failed)
            break;
        if (c == '\n' && _afterCr) {
            _afterCr = false; // the second half of a "\r\n"
            continue;
        }
        _afterCr = c == '\r';
        if (c == '\n' || c == '\r') {
            line(_partial, out);
            _partial.clear();
            continue;
        }
        _partial.append(c);
        if (_partial.size() + _data.size() > kMaxEventBytes)
            _failed = true;
    }
    return out;
}

void EventStreamParser::line(const QByteArray &bytes, std::vector<Event> &out)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        _failed = true;
        return;
    }
    if (text.isEmpty()) {
        out.push_back({_name, _data});
        _name.clear();
        _data.clear();
        return;
    }
    if (text.startsWith(QStringLiteral("event:"))) {
        _name = text.mid(6).trimmed();
    } else if (text.startsWith(QStringLiteral("data:"))) {
        QString rest = text.mid(5);
        qsizetype i = 0;
        while (i < rest.size() && rest.at(i).isSpace())
            ++i;
        if (!_data.isEmpty())
            _data += QLatin1Char('\n');
        _data += rest.mid(i);
        if (_data.size() > kMaxEventBytes)
            _failed = true;
    }
}

} // namespace data
