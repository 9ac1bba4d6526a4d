#pragma once

// A barcode scanner that works as a keyboard types fast and ends with Enter. The wedge
// collects key-downs anywhere on the counter (not while a text field has the focus) and hands
// a code of 3 or more characters over at Enter; a pause of more than 500 ms starts a new code.
// Keys other than Enter are never consumed: they still reach their target. Event-loop thread.

#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

class ScanWedge
{
public:
    explicit ScanWedge(const base::Clock &clock);

    struct Key
    {
        bool keyDown = true; // repeats and key-ups are ignored
        bool enter = false; // Enter or the keypad's Enter
        QString text; // the key's character, if any
        bool inTextField = false; // the focus is in an editable text
    };
    struct Result
    {
        bool handled = false; // the key is consumed
        std::optional<QString> code; // a complete code to look up
    };
    Result key(const Key &key);

private:
    const base::Clock &_clock;
    QString _buffer;
    qint64 _lastKeyMs = 0;
};

} // namespace core
