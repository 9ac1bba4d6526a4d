#pragma once

class QNetworkAccessManager;

namespace base {
class Clock;
class Random;
} // namespace base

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

// The vendor console: the server's console client on the signed-in session over
// `consoleNetwork`, the program's clock and secure random source, the platform's link opener
// and the deployment's download and chat links.
void registerAdminPage(ui::PageRegistry &pages, data::LegacyRuntime &runtime, core::UrlOpener &urls,
        base::Clock &clock, base::Random &random, QNetworkAccessManager &consoleNetwork);

} // namespace app
