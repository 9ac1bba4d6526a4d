#pragma once

// The settings of the running program that its screens follow: the theme mode, the language
// and the signed-in shop. Made once by `app` (a test makes its own), handed to the root window
// and, by constructor, to the screens that read them before they are shown; kit code reaches
// them through the root window a widget is in (RootWindow::notifiers). Event-loop thread only.

#include "ui/kit/theme/locale_notifier.h"
#include "ui/kit/pages/shop_id_notifier.h"
#include "ui/kit/theme/theme_notifier.h"

namespace ui {

struct ShellNotifiers
{
    ThemeNotifier theme;
    LocaleNotifier locale;
    ShopIdNotifier shopId;
};

} // namespace ui
