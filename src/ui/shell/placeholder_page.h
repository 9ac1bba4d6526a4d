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

// Opens the page `id` from `context` as the kind of widget its factory makes: a ModalDialog
// opens over `context`, a QDialog as a window of its own over `context`'s window, any other
// page is pushed on the navigator. An id not registered yet gets the placeholder titled
// `title`; a factory that throws gets the error dialog and nothing opens.
void openPageOrPlaceholder(QWidget *context, const QString &id, const QString &title,
        const PageArgs &args = {});

} // namespace ui
