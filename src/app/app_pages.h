#pragma once

// The pages screens open by id (ui/shell/page_registry.h), registered with the screens that
// make them: the login page, the sale screen, the new-shop sign-up and the printer settings.

namespace ui {
class PageRegistry;
}

namespace app {

void registerPages(ui::PageRegistry &pages);

} // namespace app
