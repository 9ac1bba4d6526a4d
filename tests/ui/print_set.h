#pragma once

// A printing set as a test fixture gives it, with what it leaves unset filled in as this
// computer has them: its printing, programs and sockets, no Bluetooth adapter, the system
// clock, the secure source and the modules beside the test program.

#include "base/clock.h"
#include "base/random.h"
#include "support/print_devices.h"
#include "ui/printing/printing_services.h"

namespace uitest {

inline ui::PrintingServices onThisComputer(ui::PrintingServices s)
{
    if (!s.printing)
        s.printing = &testsupport::platformPrinting();
    if (!s.urls)
        s.urls = &testsupport::platformUrls();
    if (!s.clock)
        s.clock = &testsupport::systemClock();
    if (!s.net)
        s.net = &testsupport::loopbackNet();
    if (!s.bluetooth)
        s.bluetooth = &testsupport::noBluetooth();
    if (!s.secure)
        s.secure = &testsupport::secureRandom();
    if (s.modules.folder().isEmpty())
        s.modules = testsupport::programModules();
    return s;
}

} // namespace uitest
