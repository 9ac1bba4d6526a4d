#include "ui/entry/scan_key_filter.h"

#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace ui {

bool isEditableText(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *line = qobject_cast<const QLineEdit *>(w))
            return !line->isReadOnly();
        if (auto *text = qobject_cast<const QTextEdit *>(w))
            return !text->isReadOnly();
        if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
            return !plain->isReadOnly();
        if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            return !spin->isReadOnly();
        if (auto *combo = qobject_cast<const QComboBox *>(w))
            return combo->isEditable();
        if (w->isWindow())
            break;
    }
    return false;
}

bool isDialogOpen(const QWidget *screen)
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    const auto *root = screen ? qobject_cast<const RootWindow *>(screen->window()) : nullptr;
    if (root && !root->openDialogs().isEmpty())
        return true;
    // A dialog window of its own (the menu editor, the set-up wizard), or the focus inside a
    // dialog layer.
    if (qobject_cast<QDialog *>(QApplication::activeWindow()))
        return true;
    for (const QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const ModalDialog *>(w) || qobject_cast<const QDialog *>(w))
            return true;
    }
    return false;
}

bool isPageOnTop(const QWidget *screen)
{
    if (!screen)
        return false;
    const Navigator *nav = Navigator::of(const_cast<QWidget *>(screen));
    const QWidget *top = nav ? nav->top() : nullptr;
    return !top || top == screen || top->isAncestorOf(screen);
}

ScanKeyFilter::ScanKeyFilter(const base::Clock &clock, const QWidget *screen,
        std::function<void(const QString &)> onCode, QObject *parent)
    : QObject(parent)
    , _wedge(clock)
    , _screen(screen)
    , _onCode(std::move(onCode))
{
    qApp->installEventFilter(this);
}

ScanKeyFilter::~ScanKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool ScanKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // A key press passes the application's filters once for the window and again for each
    // widget it propagates through; the window's pass is the one hardware delivers first.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    // While another page (a ticket gate, the stock room) is pushed over the counter, its keys
    // are that page's: nothing is read, kept for a later code or swallowed.
    if (!isPageOnTop(_screen))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    core::ScanWedge::Key k;
    k.keyDown = !key->isAutoRepeat();
    k.enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    k.text = key->text();
    k.inTextField = isEditableText(QApplication::focusWidget());
    const core::ScanWedge::Result r = _wedge.key(k);
    // Over a dialog a scan goes to the dialog's own text field or nowhere: the code is not
    // looked up (a line added under the payment dialog would be booked unpaid), and its
    // Enter is still swallowed so it cannot press the dialog's focused button.
    if (r.code && _onCode && !isDialogOpen(_screen))
        _onCode(*r.code);
    return r.handled;
}

} // namespace ui

#include "moc_scan_key_filter.cpp"
