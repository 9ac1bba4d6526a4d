#pragma once

// Empties a layout that a screen rebuilds: every widget in it (and in its nested layouts) is
// hidden, taken off the screen at once and deleted on the next turn of the event loop, so a
// button whose click started the rebuild survives its own handler and no lookup by name finds
// the old widgets.

class QLayout;

namespace ui::kit {

void clearLayout(QLayout *layout);

} // namespace ui::kit
