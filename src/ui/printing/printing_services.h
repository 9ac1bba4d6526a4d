#pragma once

// What the printing screens use of the rest of the program: the device preferences (label
// style, label roll, document printer settings, print routes), the operating system's printing
// and the printer links. The
// composition root installs a set among the process's services (base/service_registry.h) once
// the runtime is open: the device's preferences and the platform's printing. Tests install
// their own. Event-loop thread only.

#include "core/print/transport/print_compat_io.h"

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace core {
class BluetoothLink;
class NetConnector;
struct PrintContext;
} // namespace core

namespace ui {

struct PrintingServices
{
    base::Prefs *prefs = nullptr;
    core::SystemPrinting *printing = nullptr;
    core::UrlOpener *urls = nullptr;
    base::Clock *clock = nullptr;
    core::NetConnector *net = nullptr;       // null: the platform's
    core::BluetoothLink *bluetooth = nullptr; // null: the installed link

    // The set as the print operations take it.
    core::PrintSystem system() const;
    // The set as the print service takes it (no pictures loaded by reference); a null clock,
    // printing or URL opener is the platform's.
    core::PrintContext printContext() const;

    // The installed set; core::StateError when none is.
    static const PrintingServices &get();
    static void install(PrintingServices services);
    // None installed (tests).
    static void reset();
    // The device's `prefs`, the platform's printing and URL opening, the system clock.
    static PrintingServices forDevice(base::Prefs &prefs);
};

} // namespace ui
