/*
 * Holds the system's request to stay on for the calling thread on Windows, and stands in with
 * empty methods on other platforms.
 */
#include "ui/kitchen/display_wake.h"

#include "base/error.h"

#ifdef _WIN32
#  include <windows.h>
#endif

namespace ui {

namespace {

#ifdef _WIN32
class WindowsDisplayWake final : public DisplayWake
{
public:
    void keepAwake() override
    {
        // ES_CONTINUOUS makes the request last until this thread's next call; a result of 0 means
        // it failed.
        if (SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) == 0)
            throw base::Error(QString(), QStringLiteral("SetThreadExecutionState refused"));
    }
    // ES_CONTINUOUS alone drops the earlier flags, and has to come from the same thread.
    void allowSleep() override { SetThreadExecutionState(ES_CONTINUOUS); }
};
#else
class NoDisplayWake final : public DisplayWake
{
public:
    void keepAwake() override { }
    void allowSleep() override { }
};
#endif

} // namespace

std::unique_ptr<DisplayWake> DisplayWake::platform()
{
#ifdef _WIN32
    return std::make_unique<WindowsDisplayWake>();
#else
    return std::make_unique<NoDisplayWake>();
#endif
}

} // namespace ui
