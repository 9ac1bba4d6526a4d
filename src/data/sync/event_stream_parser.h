#pragma once

// Cuts a server-sent-event stream into events as its bytes arrive, in chunks of any size:
// lines end with "\n", "\r\n" or "\r" (a "\r\n" split between two chunks is one line end);
// "event:" names the pending event, "data:" lines are joined with "\n", an empty line ends
// the event; ids, comments and retry hints are passed over. One parser per connection.

#include <QByteArray>
#include <QString>

#include <vector>

namespace data {

class EventStreamParser
{
public:
    struct Event
    {
        QString name;
        QString data;
    };

    // The events completed by `bytes`. Sets failed() and returns nothing more once a line
    // is not valid UTF-8 or one event grows past 16 MiB.
    std::vector<Event> feed(const QByteArray &bytes);
    bool failed() const { return _failed; }

private:
    void line(const QByteArray &bytes, std::vector<Event> &out);

    QByteArray _partial;
    bool _afterCr = false;
    QString _name;
    QString _data;
    bool _failed = false;
};

} // namespace data
