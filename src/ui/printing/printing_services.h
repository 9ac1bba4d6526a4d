#pragma once

// What the printing screens use of the rest of the program: the device preferences (label
// style, label roll, document printer settings, print routes), the operating system's printing,
// the printer links and the print relay. The composition root makes the set once and hands it
// to the pages by constructor; tests make their own. A copy borrows the same objects, which
// must outlive it. Event-loop thread only.

#include "core/print/transport/print_compat_io.h"

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace core {
class BluetoothLink;
class NetConnector;
class PrintRelay;
class ShopFinance;
struct PrintContext;
} // namespace core

namespace ui {

struct PrintingServices
{
    // Each of these six and `secure` are set wherever something prints (the composition root's are the
    // platform's; tests hand in fakes).
    base::Prefs *prefs = nullptr;
    core::SystemPrinting *printing = nullptr;
    core::UrlOpener *urls = nullptr;
    base::Clock *clock = nullptr;
    core::NetConnector *net = nullptr;
    core::BluetoothLink *bluetooth = nullptr;
    core::PrintRelay *relay = nullptr;        // null: prints never go to a print station
    // The shop's base currency and its tax on receipts; null: kip and no tax.
    const core::ShopFinance *finance = nullptr;
    base::Random *secure = nullptr; // the print relay's device id
    // The program's modules (the PDF reader); none: a PDF made elsewhere is not read.
    base::Modules modules{QString()};

    // The set as the print operations take it.
    core::PrintSystem system() const;
    // The set as the print service takes it (no pictures loaded by reference).
    core::PrintContext printContext() const;
    // The same over other preferences and another clock (a counter's own), with no relay and
    // no finance: the caller sets its own.
    core::PrintContext contextOver(base::Prefs &otherPrefs, base::Clock &otherClock) const;
    // The shop's base currency: the finance's, kip without one.
    QString currency() const;
};

} // namespace ui
