/*
 * Assembles the program's window and arbitrates input between its pages, dialogs and message bars.
 * The constructor applies the theme, then creates the layers, and pushes the first page last.
 * Dialogs enter and leave through attachModal and detachModal, and both end in updateModalStack,
 * which decides who is enabled, focused and on top. Escape reaches the navigator only while no
 * dialog is open.
 */
#include "ui/kit/pages/root_window.h"

#include "ui/kit/pages/host_window.h"

#include <QApplication>

#include "base/log.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/app_theme.h"
#include "ui/kit/orders/global_order_listener.h"
#include "ui/kit/pages/keyboard_dismiss.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/shell_notifiers.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ui {

QString keyboardDoneLabel(const LocaleNotifier &locale)
{
    return locale.isEnglish() ? QStringLiteral("Done") : QStringLiteral("ແລ້ວ");
}

// _notifiers reads _ownNotifiers, so the latter must stay declared first in the class: members are
// initialised in declaration order.
RootWindow::RootWindow(base::Clock &clock, Options options)
    : QWidget(nullptr)
    , _ownNotifiers(options.notifiers ? nullptr : std::make_unique<ShellNotifiers>())
    , _notifiers(options.notifiers ? options.notifiers : _ownNotifiers.get())
    , _navigator(new Navigator)
    , _perms(options.perms)
{
    setObjectName(QStringLiteral("vexloPosApp"));
    setWindowTitle(QStringLiteral("Vexlo POS"));

    build();
    connect(&_notifiers->theme, &ThemeNotifier::changed, this, [this] { build(); });

    _keyboard = new KeyboardDismiss(
            _navigator, [this] { return keyboardDoneLabel(_notifiers->locale); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_keyboard);
    _messages = new MessageBarHost(clock, this);

    if (options.orderFeed) {
        _orderListener = new GlobalOrderListener(_notifiers->shopId, *options.orderFeed,
                options.sounds ? options.sounds() : nullptr, this);
    }
    // The registry is set before the first page goes in, so that page finds the ids from the
    // start.
    _navigator->setPages(options.pages);
    _navigator->push(options.home ? options.home : [] { return new QWidget; });
}

RootWindow::~RootWindow()
{
    // From here attachModal and detachModal return at once, so dialogs closing below cannot change
    // the stack while it is taken down.
    _closing = true;
    // Every dialog goes while this window and the dialog are whole: one still open first
    // finishes (its handlers may read the dialog), then it is deleted (its destructor tells
    // this window). Also the dialogs no longer on the stack (closed, deleted later).
    QList<QPointer<ModalDialog>> dialogs = _modals;
    _modals.clear();
    // A dialog still on the stack is listed twice. Deleting it through the first entry nulls the
    // second QPointer, and deleting null does nothing.
    for (ModalDialog *d : findChildren<ModalDialog *>())
        dialogs << d;
    // Finishing one dialog can run handlers that delete another, so each pointer is tested again
    // before use.
    for (const auto &d : dialogs)
        if (d && !d->isFinished())
            d->done(false);
    for (const auto &d : dialogs)
        delete d.data();
}

RootWindow *RootWindow::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *root = qobject_cast<const RootWindow *>(w))
            return const_cast<RootWindow *>(root);
    }
    return nullptr;
}

RootWindow *hostWindow(const QWidget *context)
{
    // A null or detached context finds no window of its own. The choice then falls to the active
    // root window, next to the first visible one, and last to any root window, or null when there
    // is none.
    if (RootWindow *own = RootWindow::of(context))
        return own;
    RootWindow *shown = nullptr;
    RootWindow *first = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *root = qobject_cast<RootWindow *>(top);
        if (!root)
            continue;
        if (root->isActiveWindow())
            return root;
        if (!shown && root->isVisible())
            shown = root;
        if (!first)
            first = root;
    }
    return shown ? shown : first;
}

void RootWindow::build()
{
    const bool dark = _notifiers->theme.isDark();
    // The constructor's first build emits the signal before outside code can connect, so
    // hasBuilt() is how later code learns of it.
    _built = true;
    base::logLine(QStringLiteral("VexloPosApp: build (dark=%1)")
                          .arg(dark ? QStringLiteral("true") : QStringLiteral("false")));
    AppTheme::apply(dark);
    setPalette(AppTheme::palette(dark));
    Q_EMIT built(dark);
}

void RootWindow::keyPressEvent(QKeyEvent *event)
{
    // At depth 2 Escape goes back to the first page; at depth 1 the event passes to the base
    // class.
    if (event->key() != Qt::Key_Escape || !openDialogs().isEmpty() || _navigator->depth() < 2) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The page's own back arrow, when it has one, so a page that does more on leaving does it.
    QWidget *page = _navigator->top();
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
        // isVisibleTo(page) skips a back button hidden within the page, for example on an inactive
        // sub-view.
        if (b->property("pageBack").toBool() && b->isVisibleTo(page) && b->isEnabled()) {
            b->click();
            return;
        }
    }
    _navigator->pop();
}

void RootWindow::attachModal(ModalDialog *dialog)
{
    if (_closing)
        return;
    dialog->setParent(this);
    _modals.append(dialog);
    updateModalStack();
}

void RootWindow::detachModal(ModalDialog *dialog)
{
    if (_closing)
        return;
    _modals.removeAll(dialog);
    updateModalStack();
}

QList<ModalDialog *> RootWindow::openDialogs() const
{
    QList<ModalDialog *> out;
    for (const auto &m : _modals) {
        if (m && !m->isFinished())
            out << m.data();
    }
    return out;
}

void RootWindow::updateModalStack()
{
    // Entries of deleted dialogs go first, because the code below dereferences each remaining one
    // without a null test.
    _modals.removeIf([](const QPointer<ModalDialog> &m) { return m.isNull(); });
    // Only the top layer takes input: the pages while no dialog is open, else the newest.
    _keyboard->setEnabled(_modals.isEmpty());
    // With three dialogs open only index 2 is enabled; when it detaches, index 1 becomes the last
    // and is enabled again.
    for (int i = 0; i < _modals.size(); ++i)
        _modals[i]->setEnabled(i == _modals.size() - 1);
    if (!_modals.isEmpty()) {
        _modals.last()->raise();
        // Focus already inside the top dialog is left alone, so a restack does not pull the user
        // out of a field.
        if (!_modals.last()->hasFocus() && !_modals.last()->isAncestorOf(focusWidget()))
            _modals.last()->setFocus(Qt::OtherFocusReason);
    }
    // Raised after the dialog, otherwise the dialog would cover the message bars.
    _messages->raise();
}

} // namespace ui

#include "moc_root_window.cpp"
