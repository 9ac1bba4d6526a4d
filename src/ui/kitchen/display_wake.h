#pragma once

// Keeping the display awake while a kitchen display is open: a device left on the kitchen
// monitor must not dim or sleep between orders. On Windows the thread asks the system to keep
// the display and the machine on; elsewhere nothing is asked. Failures are the caller's to
// ignore. Event-loop thread.

#include <memory>

namespace ui {

class DisplayWake
{
public:
    virtual ~DisplayWake() = default;
    // Throws base::Error when the system refuses.
    virtual void keepAwake() = 0;
    virtual void allowSleep() = 0;

    // This platform's way (a no-op where there is none).
    static std::unique_ptr<DisplayWake> platform();
};

} // namespace ui
