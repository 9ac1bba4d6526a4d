#pragma once

namespace core {
class UrlOpener;
} // namespace core

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
}

namespace app {

// The vendor console: the server's console client on the signed-in session, the secure
// random source, the platform's link opener and the deployment's download and chat links.
void registerAdminPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::UrlOpener &urls);

} // namespace app
