#pragma once

// The pages screens open by id (ui/kit/page_registry.h), registered with the screens that
// make them: every id of ui::pages that names a screen of the program (the settings screen's
// shop configuration and local data rows stay placeholders until theirs exist).

namespace ui {
class PageRegistry;
}

namespace app {

void registerPages(ui::PageRegistry &pages);

} // namespace app
