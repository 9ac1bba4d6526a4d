#pragma once

// The one navigation model of the program: a stack of pages inside the root window. Later
// pages are pushed here rather than opened as windows of their own. The navigator owns its
// pages; a page removed from the stack is deleted on the next turn of the event loop, so a
// QPointer to it (or isMounted) tells a coroutine whether its page is still shown.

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
};

// True while `widget` sits on a page of a navigator (not popped, replaced or deleted) or in
// an open dialog.
bool isMounted(const QWidget *widget);

} // namespace ui
