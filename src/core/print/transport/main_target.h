#pragma once

// This device's main (receipt) printer as the preferences hold it: a network printer
// (`net_printer_ip`, `net_printer_port`) wins over a Bluetooth one (`printer_address`,
// `printer_name`); a USB printer is kept apart in the `usb_printer_` keys. And the network
// address a person types for a printer. Event-loop thread.

#include "base/prefs.h"
#include "core/print/relay/print_routes.h"

#include <QString>

#include <optional>

namespace core {

// The network printer when `net_printer_ip` holds a host (port 9100 when none is stored),
// else the Bluetooth printer when `printer_address` holds one (named "Bluetooth" when no name
// is stored), else none.
std::optional<PrintTarget> mainTargetFrom(const base::Prefs &prefs);

// Stores `target` as the main printer. A USB printer only sets its own keys; a network printer
// removes the USB keys and keeps the Bluetooth ones; any other printer removes the USB keys
// and the network host.
void setMainTarget(base::Prefs &prefs, const PrintTarget &target);

// What a typed network address gives: nothing for blanks, a target, or the reason it is
// refused.
struct TypedAddress
{
    std::optional<PrintTarget> target;
    QString error; // Lao, for the person who typed it; empty unless refused
};

// The text trimmed; without a ":" port 9100 is added. The name is the text before the first
// ":". A port that is not a whole number within 1–65535, or an empty host, is refused, since
// the job would go to another port or nowhere.
TypedAddress typedNetworkAddress(const QString &text);

} // namespace core
