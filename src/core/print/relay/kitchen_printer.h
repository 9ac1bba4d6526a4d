#pragma once

// How the kitchen display prints an order's kitchen slips: through the print routes, as a
// person's request (a route set to print nowhere prints on the main printer, and the first
// failure is raised). A seam so tests count the slips without a printer. Event-loop thread.

#include "base/json.h"
#include "core/print/bluetooth_print_service.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace core {

class KitchenPrinter
{
public:
    virtual ~KitchenPrinter() = default;
    // The number of slips printed; `onlyStation` keeps that station's lines alone.
    virtual QCoro::Task<int> printKitchen(base::Json order, std::optional<QString> onlyStation) = 0;
};

// The program's printer: BluetoothPrintService::printKitchenRouted in Manual mode.
class RoutedKitchenPrinter final : public KitchenPrinter
{
public:
    explicit RoutedKitchenPrinter(PrintContext context)
        : _context(std::move(context))
    { }
    QCoro::Task<int> printKitchen(base::Json order, std::optional<QString> onlyStation) override;

private:
    PrintContext _context;
};

} // namespace core
