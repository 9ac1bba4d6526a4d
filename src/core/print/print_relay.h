#pragma once

#include "base/prefs.h"
#include "base/random.h"

#include <QCoro/QCoroTask>

namespace core {

// The print relay lets one device print for others; here, the name this device shows to
// them and in audit entries.
class PrintRelay
{
public:
    // The preference `print_relay_device_name` when set, else "Windows · " and the first four
    // characters of the device id in upper case. The device id (`print_relay_device_id`) is
    // made once from a secure source and saved.
    static QCoro::Task<QString> deviceName(base::Prefs &prefs, base::Random &random = base::Random::secure());
    static QString deviceId(base::Prefs &prefs, base::Random &random = base::Random::secure());
};

} // namespace core
