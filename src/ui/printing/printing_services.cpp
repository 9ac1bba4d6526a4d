/*
 * Repacks the set's pointers into the structures core printing takes; printContext() starts from
 * contextOver() and then adds the relay and the finance.
 */
#include "ui/printing/printing_services.h"

#include "base/clock.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"

namespace ui {

core::PrintSystem PrintingServices::system() const
{
    // These four pointers are dereferenced here, so they must be set before the call.
    return core::PrintSystem{*prefs, *printing, *urls, *clock, modules};
}

QString PrintingServices::currency() const
{
    return finance ? finance->code() : core::ShopCurrency::kip;
}

core::PrintContext PrintingServices::printContext() const
{
    core::PrintContext ctx = contextOver(*prefs, *clock);
    ctx.printRelay = relay;
    ctx.finance = finance;
    return ctx;
}

core::PrintContext PrintingServices::contextOver(base::Prefs &otherPrefs, base::Clock &otherClock) const
{
    // The relay and finance are left out, so another counter's context doesn't inherit this
    // shop's.
    return core::PrintContext{
            .prefs = otherPrefs,
            .clock = otherClock,
            .secure = *secure,
            .printing = *printing,
            .urls = *urls,
            .net = *net,
            .bluetooth = *bluetooth,
            .modules = modules,
    };
}

} // namespace ui
