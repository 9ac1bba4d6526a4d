// The program's own page registrations: every page id a screen opens names a registered page.

#include "app/app_pages.h"

#include "ui/shell/page_registry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AppPages, EveryPageTheProgramOpensIsRegistered)
{
    ui::PageRegistry pages;
    app::registerPages(pages);
    // Each id a screen, menu, notice or the settings screen opens for a screen of the program;
    // the alarm's "view" opens the kitchen display as ui::pages::kitchen.
    const QLatin1String opened[] = {ui::pages::login, ui::pages::pos, ui::pages::shopSignUp,
            ui::pages::onboarding, ui::pages::settings, ui::pages::printerSettings,
            ui::pages::printRoles, ui::pages::labelPrinterSettings, ui::pages::docPrinterSettings,
            ui::pages::zoneSettings, ui::pages::categoryManager, ui::pages::menuEditor,
            ui::pages::expiryOverview, ui::pages::variantSales, ui::pages::kitchen,
            ui::pages::pendingPayments, ui::pages::tableMonitor, ui::pages::holds,
            ui::pages::tableQr, ui::pages::promotions, ui::pages::backdatedSale,
            ui::pages::quarantine};
    for (QLatin1String id : opened)
        EXPECT_TRUE(pages.contains(id)) << id.data();
    EXPECT_FALSE(pages.contains(u"kitchenMonitor"_s)) << "the kitchen display has one id";
}
