#include "ui/printing/printing_services.h"

#include "base/clock.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"

namespace ui {

core::PrintSystem PrintingServices::system() const
{
    return core::PrintSystem{*prefs, *printing, *urls, *clock};
}

QString PrintingServices::currency() const
{
    return finance ? finance->code() : core::ShopCurrency::kip;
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
            .printRelay = relay,
            .finance = finance,
    };
}

} // namespace ui
