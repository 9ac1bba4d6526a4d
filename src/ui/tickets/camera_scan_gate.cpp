/*
 * Filters detections; a dropped one leaves the remembered text and time untouched, so the window
 * runs from the last code passed on.
 */
#include "ui/tickets/camera_scan_gate.h"

#include "base/clock.h"

namespace ui {

CameraScanGate::CameraScanGate(
        const base::Clock &clock, std::function<bool()> busy, std::function<void(const QString &)> scan)
    : _clock(clock)
    , _busy(std::move(busy))
    , _scan(std::move(scan))
{
}

void CameraScanGate::onDetected(const QStringList &codes)
{
    if (_busy && _busy())
        return;
    if (codes.isEmpty() || codes.first().isEmpty())
        return;
    const QString text = codes.first();
    const qint64 now = _clock.nowMs();
    // Passed on at 10000 ms, the same text is dropped at 12999 and passes at 13000.
    if (text == _last && now - _lastMs < kRepeatMs)
        return;
    _last = text;
    _lastMs = now;
    if (_scan)
        _scan(text);
}

} // namespace ui
