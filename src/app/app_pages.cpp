#include "app/app_pages.h"

#include "base/error.h"
#include "ui/pos/pos_screen.h"
#include "ui/printing/doc_printer_settings_screen.h"
#include "ui/printing/label_printer_settings_screen.h"
#include "ui/shell/page_registry.h"
#include "ui/signin/cloud_login_screen.h"
#include "ui/signin/shop_sign_up_screen.h"

namespace app {

void registerPages(ui::PageRegistry &pages)
{
    pages.add(ui::pages::login, [](const ui::PageArgs &) { return new ui::CloudLoginScreen; });
    pages.add(ui::pages::docPrinterSettings, [](const ui::PageArgs &) { return new ui::DocPrinterSettingsScreen; });
    pages.add(ui::pages::labelPrinterSettings,
            [](const ui::PageArgs &) { return new ui::LabelPrinterSettingsScreen; });
    pages.add(ui::pages::shopSignUp, [](const ui::PageArgs &) { return new ui::ShopSignUpScreen; });
    pages.add(ui::pages::pos, [](const ui::PageArgs &args) -> QWidget * {
        if (!args.user)
            throw base::Error(QStringLiteral("ບໍ່ມີຜູ້ໃຊ້ທີ່ເຂົ້າລະບົບ"), QStringLiteral("sale screen without a user"));
        return new ui::PosScreen(*args.user);
    });
}

} // namespace app
