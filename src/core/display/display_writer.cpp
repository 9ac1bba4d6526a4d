/*
 * Debounces display writes by signature and passes finished documents to the sink. schedule only
 * delays the caller's fire; the document reaches the sink when someone calls write, which does not
 * wait. Both check the on flag again at the moment they act.
 */
#include "core/display/display_writer.h"

#include "base/clock.h"

#include <exception>

namespace core {

DisplayWriter::DisplayWriter(base::Clock &clock, DisplaySource source, Sink sink)
    : _clock(clock)
    , _source(source)
    , _sink(std::move(sink))
{ }

DisplayWriter::~DisplayWriter()
{
    // The timer callback captures this, so it must not outlive the writer.
    cancelPending();
}

void DisplayWriter::setTarget(bool on, const QString &displayKey)
{
    _on = on;
    _key = displayKey;
    if (!_on)
        cancelPending();
}

bool DisplayWriter::schedule(const QString &signature, std::function<void()> fire)
{
    if (!_on || signature == _signature)
        return false;
    // Kept even if the write is cancelled later; clearSignature lets the same signature schedule
    // again.
    _signature = signature;
    cancelPending();
    _timer = _clock.callAfter(debounceMs, nullptr, [this, fire = std::move(fire)] {
        // Zeroed before fire runs, so fire may schedule again without cancelling a timer that has
        // already gone off.
        _timer = 0;
        if (_on && fire)
            fire();
    });
    return true;
}

void DisplayWriter::cancelPending()
{
    if (_timer != 0) {
        _clock.cancel(_timer);
        _timer = 0;
    }
}

bool DisplayWriter::write(const DisplayDocument &doc)
{
    if (!canWrite() || !_sink)
        return false;
    try {
        _sink(_key, doc.toJson(_source, _clock.nowMs()));
        return true;
    } catch (const std::exception &) {
        // A display that cannot be written must never disturb the sale.
        return false;
    }
}

} // namespace core
