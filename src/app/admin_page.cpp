/*
 * Registers the factory of the vendor console page. Registration stores only references; the
 * console client, its tools and the screen are made anew whenever the factory runs.
 */
#include "app/admin_page.h"

#include "base/clock.h"
#include "base/random.h"
#include "core/print/transport/system_printing.h"
#include "data/admin/admin_api.h"
#include "data/runtime/legacy_runtime.h"
#include "data/runtime/server_settings.h"
#include "ui/admin/admin_panel_screen.h"
#include "ui/kit/pages/page_registry.h"

#include <QNetworkAccessManager>

namespace app {

void registerAdminPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::UrlOpener &urls,
        base::Clock &clock, base::Random &random, QNetworkAccessManager &consoleNetwork)
{
    // The shop arguments go unused, so the console opens the same way whichever shop is current.
    pages.add(ui::pages::admin, [&runtime, &urls, &clock, &random, &consoleNetwork](const ui::ShopArgs &) -> QWidget * {
        const data::ServerSettings &settings = runtime.serverSettings();
        ui::AdminPanelTools tools;
        // Address and token are read here because registration happens before the runtime is
        // initialised and a session restored.
        tools.api = std::make_shared<const data::AdminApi>(
                runtime.serverUrl(), runtime.serverAccess().token, consoleNetwork);
        tools.clock = &clock;
        tools.random = &random;
        tools.urls = &urls;
        tools.downloadUrl = settings.appDownloadUrl;
        tools.chatLinkUrl = settings.chatLinkUrl;
        return new ui::AdminPanelScreen(std::move(tools));
    });
}

} // namespace app
