/*
 * Prints a kitchen order as a manual print, through a service that lives until the awaited print
 * ends.
 */
#include "core/print/relay/kitchen_printer.h"

namespace core {

QCoro::Task<int> RoutedKitchenPrinter::printKitchen(base::Json order,
        std::optional<QString> onlyStation)
{
    BluetoothPrintService service(_context);
    co_return co_await service.printKitchenRouted(
            std::move(order), KitchenPrintMode::Manual, std::move(onlyStation));
}

} // namespace core
