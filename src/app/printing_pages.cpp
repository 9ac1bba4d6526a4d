/*
 * Registers the settings pages for document printers, label printers, print roles and the general
 * printer, each a new screen over the shared printing services.
 */
#include "app/area_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/printing/printing_services.h"
#include "ui/printing/settings/doc_printer_settings_screen.h"
#include "ui/printing/settings/label_printer_settings_screen.h"
#include "ui/printing/settings/print_roles_screen.h"
#include "ui/printing/settings/printer_settings_screen.h"

namespace app {

void registerPrintingPages(ui::PageRegistry &pages, const PageServices &services)
{
    // The factories ignore the shop arguments they are given. Capturing this reference by
    // reference binds to the services object itself, not to the local name, so it stays usable
    // after this function returns.
    const ui::PrintingServices &printing = services.printing;
    pages.add(ui::pages::docPrinterSettings, [&printing](const ui::ShopArgs &) { return new ui::DocPrinterSettingsScreen(printing); });
    pages.add(ui::pages::labelPrinterSettings,
            [&printing](const ui::ShopArgs &) { return new ui::LabelPrinterSettingsScreen(printing); });
    pages.add(ui::pages::printRoles, [&printing](const ui::ShopArgs &) { return new ui::PrintRolesScreen(printing); });
    pages.add(ui::pages::printerSettings,
            [&printing](const ui::ShopArgs &) { return new ui::PrinterSettingsScreen(printing); });
}

} // namespace app
