#pragma once

class QLayout;

namespace ui::kit {

// Takes every item out of `layout` and deletes it with its widget or inner layout, so the
// layout can be filled again.
void clearLayout(QLayout *layout);

} // namespace ui::kit
