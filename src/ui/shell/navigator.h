#pragma once

// The one navigation model of the program: a stack of pages inside the root window. Later
// pages are pushed here rather than opened as windows of their own. The navigator owns its
// pages; a page removed from the stack is deleted on the next turn of the event loop, so a
// QPointer to it (or isMounted) tells a coroutine whether its page is still shown.

#include "ui/shell/page_registry.h"

#include <QStackedWidget>

#include <functional>

namespace ui {

class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    // Builds a page; a builder that throws gets the error view in its place.
    using PageBuilder = std::function<QWidget *()>;

    explicit Navigator(QWidget *parent = nullptr);

    // The navigator that holds `context`, else the root window's; null when neither exists.
    static Navigator *of(QWidget *context);

    // The pages opened by id (borrowed; the root window's); none registered without it.
    void setPages(const PageRegistry *pages) { _pages = pages; }
    // Whether the page `id` can be opened (some pages arrive later than the screens that
    // open them).
    bool hasPage(const QString &id) const { return _pages && _pages->contains(id); }
    // A new page `id` of the registry; throws as PageRegistry::make does.
    QWidget *makePage(const QString &id, const PageArgs &args = {}) const;
    // Pushes the page `id`, or replaces the whole stack with it; a page that cannot be made
    // gets the error view in its place.
    void pushPage(const QString &id, const PageArgs &args = {});
    void replaceAllWithPage(const QString &id, const PageArgs &args = {});

    void push(QWidget *page);
    void push(const PageBuilder &build);
    // Replaces the top page (a splash handing over to the next page).
    void replace(QWidget *page);
    // Replaces the whole stack (sign-in, sign-out).
    void replaceAll(QWidget *page);
    // Removes the top page; the last page stays.
    void pop();

    QWidget *top() const;
    int depth() const { return count(); }

Q_SIGNALS:
    void topChanged(QWidget *page);

private:
    QWidget *buildPage(const PageBuilder &build);
    void discard(QWidget *page);

    const PageRegistry *_pages = nullptr;
};

// True while `widget` sits on a page of a navigator (not popped, replaced or deleted) or in
// an open dialog.
bool isMounted(const QWidget *widget);

} // namespace ui
