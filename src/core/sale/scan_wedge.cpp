/*
 * Gathers the text of keys into a buffer and reports a code when Enter closes one of sufficient
 * length.
 */
#include "core/sale/scan_wedge.h"

#include "base/clock.h"

namespace core {

ScanWedge::ScanWedge(const base::Clock &clock)
    : _clock(clock)
{ }

ScanWedge::Result ScanWedge::key(const Key &key)
{
    if (!key.keyDown || key.inTextField)
        return {};
    const qint64 now = _clock.nowMs();
    // Runs for Enter too: one that comes 501 ms after the last key finds an empty buffer.
    if (now - _lastKeyMs > 500)
        _buffer.clear();
    _lastKeyMs = now;
    if (key.enter) {
        const QString code = _buffer.trimmed();
        _buffer.clear();
        if (code.size() >= 3)
            return {true, code};
        return {};
    }
    if (key.text.isEmpty() || key.text == u"\n" || key.text == u"\r" || key.text == u"\t")
        return {};
    _buffer += key.text;
    return {};
}

} // namespace core
