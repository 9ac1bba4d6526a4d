#include "ui/printing/printing_services.h"

#include "base/clock.h"
#include "base/service_registry.h"
#include "core/print/bluetooth_print_service.h"
#include "core/docstore/state_error.h"

#include <optional>

namespace ui {

namespace {

// A name of its own across the program: the registry finds parts by type, and with clang two
// file-local types of one name compare equal, so they would be one part.
struct PrintingServicesPart
{
    std::optional<PrintingServices> services;
};

std::optional<PrintingServices> &installed()
{
    return base::ServiceRegistry::current().part<PrintingServicesPart>().services;
}

} // namespace

core::PrintSystem PrintingServices::system() const
{
    return core::PrintSystem{*prefs, *printing, *urls, *clock};
}

core::PrintContext PrintingServices::printContext() const
{
    return core::PrintContext{
            .prefs = *prefs,
            .clock = clock ? *clock : base::Clock::system(),
            .printing = printing ? *printing : core::SystemPrinting::platform(),
            .urls = urls ? *urls : core::UrlOpener::platform(),
            .net = net ? *net : core::NetConnector::platform(),
            .bluetooth = bluetooth ? *bluetooth : core::BluetoothLink::platform(),
    };
}

const PrintingServices &PrintingServices::get()
{
    auto &services = installed();
    if (!services)
        throw core::StateError(QStringLiteral("PrintingServices: none installed"));
    return *services;
}

void PrintingServices::install(PrintingServices services)
{
    installed() = std::move(services);
}

void PrintingServices::reset()
{
    installed().reset();
}

PrintingServices PrintingServices::forDevice(base::Prefs &prefs)
{
    PrintingServices s;
    s.prefs = &prefs;
    s.printing = &core::SystemPrinting::platform();
    s.urls = &core::UrlOpener::platform();
    s.clock = &base::Clock::system();
    return s;
}

} // namespace ui
