#pragma once

// What the printing screens use of the rest of the program: the device preferences (label
// style, label roll, document printer settings, print routes), the operating system's printing
// and the printer links. The
// composition root may install a set among the process's services (base/service_registry.h);
// when none was installed it is the runtime's preferences and the platform's printing. Tests
// install their own. Event-loop thread only.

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

    // The installed set; the runtime's on first use when none was installed.
    static const PrintingServices &get();
    static void install(PrintingServices services);
    // Back to the runtime's set on next use (tests).
    static void reset();
    // The runtime's preferences, the platform's printing and URL opening, the system clock.
    // The runtime must have been initialised (core::StateError otherwise).
    static PrintingServices fromRuntime();
};

} // namespace ui
