#pragma once

// What the print tests borrow of this computer, where a fake would not do: its sockets (the
// loopback printers), its printing and default programs (the print-queue tests), and a
// Bluetooth link with no adapter. The program makes these once in its composition root; the
// tests share one of each for the whole test program.

#include "base/clock.h"
#include "base/random.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/bluetooth_link.h"
#include "core/print/transport/net_print_io.h"
#include "core/print/transport/system_printing.h"
#include "support/system_services.h"

namespace testsupport {

inline core::NetConnector &loopbackNet()
{
    static const std::unique_ptr<core::NetConnector> net = core::NetConnector::makePlatform();
    return *net;
}

inline core::BluetoothLink &noBluetooth()
{
    static const std::unique_ptr<core::BluetoothLink> link = core::BluetoothLink::makeAbsent();
    return *link;
}

inline core::SystemPrinting &platformPrinting()
{
    static const std::unique_ptr<core::SystemPrinting> printing = core::SystemPrinting::makePlatform();
    return *printing;
}

inline core::UrlOpener &platformUrls()
{
    static const std::unique_ptr<core::UrlOpener> urls = core::UrlOpener::makePlatform();
    return *urls;
}

// The print operations' set over the preferences with this computer's printing and programs,
// the system clock and the modules beside the test program.
inline core::PrintSystem platformPrintSystem(base::Prefs &prefs)
{
    return core::PrintSystem{
            prefs, platformPrinting(), platformUrls(), testsupport::systemClock(), programModules()};
}

// A print context over the preferences and clock with this computer's printing, programs and
// sockets, no Bluetooth adapter and the modules beside the test program.
inline core::PrintContext platformPrintContext(base::Prefs &prefs, base::Clock &clock = testsupport::systemClock())
{
    return core::PrintContext{.prefs = prefs,
            .clock = clock,
            .secure = testsupport::secureRandom(),
            .printing = platformPrinting(),
            .urls = platformUrls(),
            .net = loopbackNet(),
            .bluetooth = noBluetooth(),
            .modules = programModules()};
}

} // namespace testsupport
