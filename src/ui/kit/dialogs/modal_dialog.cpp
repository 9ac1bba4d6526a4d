/*
 * Covers the root window with a scrim and places a card on it, centred or at the bottom edge. open
 * attaches the dialog to the root, sizes it and takes the focus; each way of closing ends in done,
 * which emits finished once and defers the deletion. The card is not in a layout: relayout
 * computes its geometry from cardHeightForWidth and sheetHeightFor, and has to run again when the
 * root, the content or the dragged height changes. dialogResult turns the signal into an awaitable
 * answer.
 */
#include "ui/kit/dialogs/modal_dialog.h"

#include "ui/kit/pages/host_window.h"
#include "ui/kit/pages/root_window.h"

#include "base/async/shared_outcome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <optional>

namespace ui {

ModalDialog::ModalDialog(Placement placement)
    : QWidget(nullptr)
    , _placement(placement)
    , _card(new QFrame(this))
{
    setObjectName(QStringLiteral("modalDialog"));
    _card->setObjectName(QStringLiteral("dialogCard"));
    _card->setProperty("uiRole", placement == Placement::Bottom ? "sheetCard" : "dialogCard");
    _card->setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

// A dialog destroyed without an answer still reports false, so whoever waits on finished is
// released. Derived members are already gone by now, so handlers may use only the base part.
ModalDialog::~ModalDialog()
{
    if (!_finished) {
        _finished = true;
        Q_EMIT finished(false);
    }
    if (_root)
        _root->detachModal(this);
}

void ModalDialog::setDraggable(Drag drag)
{
    if (_placement != Placement::Bottom)
        return;
    // The lower bound is settled first and then limits the upper one, which keeps every later
    // clamp valid: least 0.5 with most 0.3 becomes 0.5 for both.
    drag.least = std::clamp(drag.least, 0.1, 1.0);
    drag.most = std::clamp(drag.most, drag.least, 1.0);
    _drag = drag;
    // With open at 0 the height follows the content until the first drag.
    if (drag.open > 0)
        _dragRatio = std::clamp(drag.open, drag.least, drag.most);
    if (!_grip) {
        // The grip takes the card's top, which its layout leaves free.
        _grip = new QWidget(_card);
        _grip->setObjectName(QStringLiteral("sheetGrip"));
        _grip->setCursor(Qt::SizeVerCursor);
        _grip->setAccessibleName(QStringLiteral("ລາກເພື່ອປັບຄວາມສູງ"));
        auto *handle = new QLabel(_grip);
        handle->setObjectName(QStringLiteral("sheetHandle"));
        handle->setProperty("uiRole", "sheetHandle");
        handle->setFixedSize(36, 4);
        // Presses on the handle fall through to the grip, where the event filter listens.
        handle->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(_grip);
        row->setContentsMargins(0, 8, 0, 8);
        row->addWidget(handle, 0, Qt::AlignCenter);
        _grip->installEventFilter(this);
        // Done only when the grip is created; on every call the top margin would keep growing.
        QMargins m = _card->contentsMargins();
        m.setTop(m.top() + kGripHeight);
        _card->setContentsMargins(m);
    }
}

// A dragged or preset ratio wins over the content's height. With least 0.3 and most 0.9 in an area
// of 800, the limits are 240 and 720: a ratio of 0.5 gives 400, while without a ratio a wanted
// 1000 gives 720 and a wanted 50 gives 80. In a very low area the limit of 80 yields to most, so
// the sheet does not outgrow its share.
int ModalDialog::sheetHeightFor(int wanted, int areaHeight) const
{
    if (!_drag)
        return qMax(80, qMin(wanted, int(areaHeight * _maxHeightRatio)));
    const int least = int(areaHeight * _drag->least);
    const int most = int(areaHeight * _drag->most);
    if (_dragRatio)
        return std::clamp(int(areaHeight * *_dragRatio), qMin(least, most), most);
    return qMax(qMin(80, most), qMin(wanted, most));
}

// Press records the start, move resizes the card directly, and release either closes the sheet or
// stores the new height as a ratio. False leaves the event to its normal handling.
bool ModalDialog::dragEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int areaHeight = qMax(1, rect().height());
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Global position, because the grip moves along with the card's top edge while it is
        // dragged.
        _dragFromY = int(mouse->globalPosition().y());
        _dragFromHeight = _card->height();
        return true;
    case QEvent::MouseMove: {
        if (!_dragFromY)
            return false;
        // Upwards makes the sheet taller: from height 400, a move from y 500 to 450 gives 450. The
        // lower limit is the grip and not the least height, so that release can see a sheet pulled
        // down far enough to close.
        const int height = std::clamp(_dragFromHeight - (int(mouse->globalPosition().y()) - *_dragFromY),
                kGripHeight, int(areaHeight * _drag->most));
        QRect g = _card->geometry();
        // QRect's bottom is inclusive, hence the 1: bottom 799 and height 400 put the top at 400,
        // and the lower edge stays fixed.
        g.setTop(g.bottom() + 1 - height);
        _card->setGeometry(g);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_dragFromY)
            return false;
        _dragFromY.reset();
        // With a least height of 240, a dismissible sheet let go below 180 closes, and one let go
        // at 200 goes back to 240.
        const int least = int(areaHeight * _drag->least);
        // Let go well below the least height: dragged away.
        if (_dismissible && _card->height() < least * 3 / 4) {
            done(false);
            return true;
        }
        // Kept as a share and not in pixels, so the sheet scales when the root is resized.
        _dragRatio = std::clamp(double(_card->height()) / areaHeight, _drag->least, _drag->most);
        relayout();
        return true;
    }
    default:
        return false;
    }
}

void ModalDialog::setDefaultButton(QAbstractButton *button)
{
    _default = button;
}

QAbstractButton *ModalDialog::defaultButton() const
{
    return _default;
}

void ModalDialog::setInitialFocus(QWidget *widget)
{
    _initialFocus = widget;
}

// The content becomes a child of the scroll area, but the area itself is not yet in the card's
// layout; that is left to the caller. Remembering it lets cardHeightForWidth count the content's
// whole height.
QScrollArea *ModalDialog::setScrollBody(QWidget *content, const QString &name)
{
    auto *scroll = new QScrollArea(_card);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // setWidget turns the fill on; the card's surface shows through instead.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    _scrollBody = scroll;
    return scroll;
}

// Without a root window the dialog is answered with false and scheduled for deletion, so a caller
// must not go on using it after false is returned.
bool ModalDialog::open(QWidget *context)
{
    RootWindow *root = hostWindow(context);
    if (!root) {
        done(false);
        return false;
    }
    _root = root;
    root->attachModal(this);
    root->installEventFilter(this);
    setGeometry(root->rect());
    // Sized before it is shown, so it does not appear with a stale geometry.
    relayout();
    show();
    raise();
    if (_initialFocus && isAncestorOf(_initialFocus))
        _initialFocus->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    return true;
}

// The first answer wins; later calls do nothing. The result is stored before the signal, so
// handlers can read it, and deletion is deferred because the call often comes from a button inside
// this very dialog.
void ModalDialog::done(bool accepted)
{
    if (_finished)
        return;
    _finished = true;
    _accepted = accepted;
    hide();
    if (_root) {
        _root->removeEventFilter(this);
        _root->detachModal(this);
    }
    Q_EMIT finished(accepted);
    deleteLater();
}

int ModalDialog::cardHeightForWidth(int width) const
{
    QLayout *l = _card->layout();
    if (!l)
        return _card->sizeHint().height();
    int height = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
    if (_scrollBody && _scrollBody->widget()) {
        // A scroll area hints a capped height; the card wants its content's whole height.
        QWidget *content = _scrollBody->widget();
        const QMargins m = l->contentsMargins();
        const int inner = qMax(0, width - m.left() - m.right());
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(inner)
                                                        : content->sizeHint().height();
        // Swaps the area's hint for the content's real height: a layout height of 300 that
        // includes a hint of 200, with content of 500, gives 600.
        height += wanted - _scrollBody->sizeHint().height();
    }
    return height;
}

void ModalDialog::relayout()
{
    const QRect area = rect();
    const int margin = _placement == Placement::Center ? 24 : 0;
    // An area 1000 wide with a maximum of 380 gives 380 at x 310; a centred card in an area 220
    // wide would get 172 and is held at 200.
    const int width = qMax(200, qMin(_maxWidth, area.width() - 2 * margin));
    const int height = sheetHeightFor(cardHeightForWidth(width), area.height());
    const int x = area.x() + (area.width() - width) / 2;
    const int y = _placement == Placement::Center ? area.y() + (area.height() - height) / 2
                                                  : area.bottom() + 1 - height;
    _card->setGeometry(x, y, width, height);
    if (_grip) {
        _grip->setGeometry(0, 0, width, kGripHeight);
        // Widgets added to the card later would otherwise cover the grip.
        _grip->raise();
    }
}

void ModalDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138)); // the scrim: 54 % black
}

// A press on the card's own blank parts can arrive here too, so the position decides. Accepting
// each press keeps it from going on to the page below.
void ModalDialog::mousePressEvent(QMouseEvent *event)
{
    if (_dismissible && !_card->geometry().contains(event->position().toPoint()))
        done(false);
    event->accept();
}

void ModalDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (_dismissible) {
            done(false);
        } else {
            // A sheet that a tap beside does not close is left by its own back arrow, which may
            // ask first or hand something back.
            for (QAbstractButton *b : _card->findChildren<QAbstractButton *>()) {
                if (b->property("pageBack").toBool() && b->isVisibleTo(this) && b->isEnabled()) {
                    b->click();
                    break;
                }
            }
        }
        // Accepted even when nothing closed, so Escape does not travel on to a parent.
        event->accept();
        return;
    }
    // A hidden or disabled default button is not clicked; the key then takes the normal path.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _default
            && _default->isVisibleTo(this) && _default->isEnabled()) {
        event->accept();
        _default->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _grip && _drag && !_finished && dragEvent(event))
        return true;
    // The dialog is no layout child of the root, so it follows the root's size from here.
    if (watched == _root && event->type() == QEvent::Resize) {
        setGeometry(_root->rect());
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

bool ModalDialog::focusNextPrevChild(bool next)
{
    // Tab cycles inside the card; it never reaches the pages below.
    QWidget *w = focusWidget() ? focusWidget() : this;
    // The bound ends the walk even if the focus chain never leads back to this widget.
    for (int guard = 0; guard < 500; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == this || !w)
            break;
        if (_card->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // True even when no widget qualified, so Qt treats the Tab key as handled.
    return true;
}

QCoro::Task<bool> dialogResult(QPointer<ModalDialog> dialog)
{
    if (!dialog)
        co_return false;
    // A finished dialog does not emit again, so waiting for the signal would miss the answer.
    if (dialog->isFinished())
        co_return dialog->result();
    // Resumes from the event loop, after the dialog's own close; nullopt when it is destroyed
    // first. (No awaiter of its own here: GCC 12 copies an awaiter and destroys a temporary one
    // twice, which released the dialog's guard twice and corrupted the heap.)
    auto finished = base::untilSignal(dialog.data(), &ModalDialog::finished);
    const std::optional<bool> accepted = co_await std::move(finished);
    // Without a signal value the stored result counts if the dialog still exists, and otherwise
    // the answer is false.
    co_return accepted ? *accepted : (dialog && dialog->result());
}

} // namespace ui

#include "moc_modal_dialog.cpp"
