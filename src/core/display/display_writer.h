#pragma once

// Writes one counter's customer display document, debounced. A caller schedules a write
// under a signature (what the display would show, e.g. "3|42000" or "paying|42000"); the
// same signature again schedules nothing, a new one cancels the pending write and runs the
// new one 400 ms later on the injected clock. Writes go to a sink (the repository or the
// document facade) and every failure of the sink is swallowed: the display must never stop
// a sale. Off, or without a display key, nothing is written at all.
//
// Owned by the screen or dialog that drives the display; event-loop thread.

#include "core/display/customer_display.h"

#include <QString>

#include <functional>

namespace base {
class Clock;
}

namespace core {

class DisplayWriter
{
public:
    static constexpr qint64 debounceMs = 400;

    // Stores `doc` as the document `displayKey` of the shop's "displays" (replacing it).
    using Sink = std::function<void(const QString &displayKey, const base::Json &doc)>;

    DisplayWriter(base::Clock &clock, DisplaySource source, Sink sink);
    ~DisplayWriter();
    DisplayWriter(const DisplayWriter &) = delete;
    DisplayWriter &operator=(const DisplayWriter &) = delete;

    // The device's `customer_display_on` and `display_key`.
    void setTarget(bool on, const QString &displayKey);
    bool isOn() const { return _on; }
    bool canWrite() const { return _on && !_key.isEmpty(); }
    const QString &displayKey() const { return _key; }

    // Nothing while off or when `signature` is the last one scheduled; otherwise the pending
    // write is cancelled and `fire` runs after debounceMs. Returns whether it scheduled.
    bool schedule(const QString &signature, std::function<void()> fire);
    // Drops the pending write (a dialog closing, a screen going away).
    void cancelPending();
    bool hasPending() const { return _timer != 0; }
    // Forgets the last signature, so the next schedule runs even when nothing changed.
    void clearSignature() { _signature.clear(); }
    const QString &signature() const { return _signature; }

    // Writes `doc` now (no debounce); nothing while off or without a key. Sink failures are
    // ignored. Returns whether the sink took it.
    bool write(const DisplayDocument &doc);

private:
    base::Clock &_clock;
    DisplaySource _source;
    Sink _sink;
    bool _on = false;
    QString _key;
    QString _signature;
    quint64 _timer = 0;
};

} // namespace core
