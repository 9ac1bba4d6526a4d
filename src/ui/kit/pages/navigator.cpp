/*
 * Keeps pages as a stack in which the highest index is both the top and the page shown.
 * Replacements push the new page before discarding the old ones, and discarded pages leave the
 * stack at once but are deleted later. Failed builds become an error view, so pushing by builder
 * still yields a page.
 */
#include "ui/kit/pages/navigator.h"

#include "base/error.h"
#include "base/log.h"
#include "ui/kit/pages/error_view.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/root_window.h"

namespace ui {

Navigator::Navigator(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator *Navigator::of(QWidget *context)
{
    // Up through the parents, across the windows a widget's dialogs open in: a page's own
    // navigator, else the root window's (for the root, its dialog layers and their owners).
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
        if (auto *root = qobject_cast<RootWindow *>(w))
            return root->navigator();
    }
    return nullptr;
}

const PageRegistry &Navigator::registry(QLatin1String id) const
{
    if (!_pages)
        throw base::Error(QStringLiteral("ບໍ່ພົບໜ້າທີ່ຈະເປີດ"), QStringLiteral("no pages, asked for ") + id);
    return *_pages;
}

void Navigator::push(QWidget *page)
{
    BASE_CHECK(page, return );
    setCurrentIndex(addWidget(page));
    Q_EMIT topChanged(page);
}

void Navigator::push(const PageBuilder &build)
{
    push(buildPage(build));
}

void Navigator::replace(QWidget *page)
{
    BASE_CHECK(page, return );
    QWidget *old = top();
    // topChanged fires inside push, while the old page is still counted: replacing a lone page
    // emits at depth 2, then drops to 1.
    push(page);
    if (old)
        discard(old);
}

void Navigator::replaceAll(QWidget *page)
{
    BASE_CHECK(page, return );
    // The old pages are listed before the push, so the new page is not among those discarded.
    QList<QWidget *> old;
    for (int i = 0; i < count(); ++i)
        old << widget(i);
    push(page);
    for (QWidget *w : old)
        discard(w);
}

void Navigator::pop()
{
    if (count() <= 1)
        return;
    // LeaveGuard is a plain interface, not a QObject, so qobject_cast could not find it.
    if (auto *guard = dynamic_cast<LeaveGuard *>(top()); guard && !guard->mayLeave())
        return;
    popUnasked();
}

void Navigator::popUnasked()
{
    if (count() <= 1)
        return;
    QWidget *old = top();
    // The page below is shown before the top goes: with 3 pages, index 1 becomes current and index
    // 2 is discarded.
    setCurrentIndex(count() - 2);
    discard(old);
    Q_EMIT topChanged(top());
}

void Navigator::leaveUnasked(QWidget *page)
{
    // A page that is covered or already off the stack pops nothing, so a late call cannot remove
    // another page.
    if (Navigator *nav = of(page); nav && nav->top() == page)
        nav->popUnasked();
}

QWidget *Navigator::top() const
{
    return count() > 0 ? widget(count() - 1) : nullptr;
}

QWidget *Navigator::buildPage(const PageBuilder &build)
{
    try {
        // A builder returning null gives a blank page, so callers do not receive null.
        if (QWidget *page = build())
            return page;
        return new QWidget;
    } catch (const std::exception &e) {
        ErrorView::report(e);
        return new ErrorView;
    }
}

void Navigator::discard(QWidget *page)
{
    removeWidget(page);
    // Unparent at once so isMounted() is false before the deferred delete runs.
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}

bool isMounted(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const Navigator *>(w))
            return true;
        // The nearest dialog decides, even when its owner sits in a navigator; a finished dialog
        // makes its contents unmounted.
        if (auto *dialog = qobject_cast<const ModalDialog *>(w))
            return !dialog->isFinished() && dialog->parentWidget();
    }
    return false;
}

} // namespace ui

#include "moc_navigator.cpp"
