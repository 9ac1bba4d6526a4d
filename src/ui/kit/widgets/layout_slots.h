#pragma once

// Swapping what a screen shows in one place of its layout: the body that a new result
// replaces (loading, error, empty text, list); emptying a list is clear_layout.h.
// The widgets taken out are hidden at once and deleted later, so a handler still running in
// one of them returns safely. Event-loop thread.

class QBoxLayout;
class QWidget;

namespace ui::kit {

// Puts `next` where `current` was (at the end of `layout`, with `stretch`) and makes it current.
void replaceBody(QBoxLayout *layout, QWidget *&current, QWidget *next, int stretch = 1);

} // namespace ui::kit
