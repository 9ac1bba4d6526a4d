#pragma once

// The page shown for a screen that is not part of the program yet: the page bar with the
// title it was opened under and a short notice. Menus open pages through
// pushPageOrPlaceholder, so a screen takes this page's place as soon as its id is registered.
// Keys: placeholderPage, placeholderBack, placeholderTitle, placeholderMessage.

#include "ui/shell/page_registry.h"

#include <QWidget>

namespace ui {

class Navigator;

class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
};

// Pushes the page `id` when it is registered, else a placeholder page titled `title`.
void pushPageOrPlaceholder(Navigator &nav, const QString &id, const QString &title,
        const PageArgs &args = {});

} // namespace ui
