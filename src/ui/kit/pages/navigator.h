#pragma once

// The one navigation model of the program: a stack of pages inside the root window. Later
// pages are pushed here rather than opened as windows of their own. The navigator owns its
// pages; a page removed from the stack is deleted on the next turn of the event loop, so a
// QPointer to it (or isMounted) tells a coroutine whether its page is still shown.

#include "ui/kit/pages/page_registry.h"

#include <QStackedWidget>

#include <functional>

namespace ui {

// A page that may hold unsaved changes implements this: the navigator asks it before a back
// step (the back arrow, Escape, a screen's own pop) takes it off the stack. A page answering
// false stays; it then asks its user itself and leaves with Navigator::popUnasked once the
// user agrees.
class LeaveGuard
{
public:
    virtual ~LeaveGuard() = default;
    virtual bool mayLeave() = 0;
};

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
    template <class A>
    QWidget *makePage(PageId<A> id, const A &args = {}) const
    {
        return registry(id.name).make(id, args);
    }
    template <class A, class R>
        requires(!std::is_void_v<R>)
    QWidget *makePage(PageId<A, R> id, const A &args, PageDone<R> done) const
    {
        return registry(id.name).make(id, args, std::move(done));
    }
    // Pushes the page `id`, or replaces the whole stack with it; a page that cannot be made
    // gets the error view in its place.
    template <class A>
    void pushPage(PageId<A> id, const A &args = {})
    {
        push([&] { return makePage(id, args); });
    }
    template <class A>
    void replaceAllWithPage(PageId<A> id, const A &args = {})
    {
        replaceAll(buildPage([&] { return makePage(id, args); }));
    }

    void push(QWidget *page);
    void push(const PageBuilder &build);
    // Replaces the top page (a splash handing over to the next page).
    void replace(QWidget *page);
    // Replaces the whole stack (sign-in, sign-out).
    void replaceAll(QWidget *page);
    // Removes the top page; the last page stays. A top page that is a LeaveGuard is asked
    // first and stays when it refuses.
    void pop();
    // Removes the top page without asking it (its user already agreed to leave).
    void popUnasked();
    // Pops `page` without asking it when it is the top page of its navigator.
    static void leaveUnasked(QWidget *page);

    QWidget *top() const;
    int depth() const { return count(); }

Q_SIGNALS:
    void topChanged(QWidget *page);

private:
    // The registry, or base::Error naming `id` when there is none.
    const PageRegistry &registry(QLatin1String id) const;
    QWidget *buildPage(const PageBuilder &build);
    void discard(QWidget *page);

    const PageRegistry *_pages = nullptr;
};

// True while `widget` sits on a page of a navigator (not popped, replaced or deleted) or in
// an open dialog.
bool isMounted(const QWidget *widget);

} // namespace ui
