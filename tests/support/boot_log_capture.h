#pragma once

// A test's own boot log on the system clock, receiving every base::logLine as the program's
// does, for as long as it lives.

#include "base/boot_log.h"
#include "base/clock.h"
#include "base/log.h"
#include "support/system_services.h"

namespace testsupport {

class BootLogCapture : public base::BootLog
{
public:
    BootLogCapture()
        : BootLog(testsupport::systemClock())
    {
        installAsLogSink();
    }
    ~BootLogCapture() { base::setLogSink({}); }
    BootLogCapture(const BootLogCapture &) = delete;
    BootLogCapture &operator=(const BootLogCapture &) = delete;
};

} // namespace testsupport
