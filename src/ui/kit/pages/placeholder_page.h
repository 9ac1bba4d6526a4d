#pragma once

// The page shown for a screen that is not part of the program yet: the page bar with the
// title it was opened under and a short notice. Menus open pages through
// pushPageOrPlaceholder, so a screen takes this page's place as soon as its id is registered.
// Keys: placeholderPage, placeholderBack, placeholderTitle, placeholderMessage.

#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_registry.h"

#include <QWidget>

namespace ui {

class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
};

// Pushes the page `id` when it is registered, else a placeholder page titled `title`.
template <class A>
void pushPageOrPlaceholder(Navigator &nav, PageId<A> id, const QString &title, const A &args = {})
{
    if (nav.hasPage(id))
        nav.pushPage(id, args);
    else
        nav.push(new PlaceholderPage(title));
}

// Opens the page made by `make` from `context` as the kind of widget its factory makes: a
// ModalDialog opens over `context`, a QDialog as a window of its own over `context`'s window,
// any other page is pushed on the navigator. An `id` not registered yet gets the placeholder
// titled `title`; a factory that throws gets the error dialog and nothing opens.
void openMadePage(QWidget *context, const QString &id, const QString &title,
        const std::function<QWidget *(Navigator &nav)> &make);

template <class A>
void openPageOrPlaceholder(QWidget *context, PageId<A> id, const QString &title, const A &args = {})
{
    openMadePage(context, id, title, [&](Navigator &nav) { return nav.makePage(id, args); });
}
// The same for a page with a result, which `done` hears.
template <class A, class R>
    requires(!std::is_void_v<R>)
void openPageOrPlaceholder(QWidget *context, PageId<A, R> id, const QString &title, const A &args,
        PageDone<R> done)
{
    openMadePage(context, id, title,
            [&](Navigator &nav) { return nav.makePage(id, args, std::move(done)); });
}

} // namespace ui
