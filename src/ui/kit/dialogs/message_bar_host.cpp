/*
 * Shows one timed message at the bottom of the root window. Each showMessage cancels the running
 * timer, replaces text and colour, places and raises the bar, and starts a new timer that ends in
 * dismiss. The timer id is 0 when none is pending, and an event filter on the root keeps the bar
 * in place while it shows.
 */
#include "ui/kit/dialogs/message_bar_host.h"

#include "base/clock.h"
#include "base/lao_text.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/pages/host_window.h"
#include "ui/kit/pages/root_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ui {

MessageBarHost::MessageBarHost(base::Clock &clock, QWidget *root)
    : QWidget(root)
    , _clock(clock)
    , _label(new QLabel(this))
{
    setObjectName(QStringLiteral("messageBar"));
    _label->setObjectName(QStringLiteral("messageBarText"));
    _label->setWordWrap(true);
    kit::setRole(_label, QStringLiteral("messageText"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(_label);
    root->installEventFilter(this);
    hide();
}

void MessageBarHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_background);
    painter.drawRoundedRect(rect(), 8, 8);
}

// The pending callback captures this, so it must not outlive the bar. The clock has to outlive the
// bar for the same call.
MessageBarHost::~MessageBarHost()
{
    if (_timer)
        _clock.cancel(_timer);
}

QColor MessageBarHost::colorFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Success:
        return AppColors::successGreen();
    case MessageKind::Error:
        return AppColors::errorRed();
    case MessageKind::Warning:
        return AppColors::brandOrange();
    case MessageKind::Info:
        break;
    }
    // Info lands here, on an opaque dark grey.
    return QColor::fromRgba(0xFF323232);
}

void MessageBarHost::showMessage(const QString &text, MessageKind kind, int durationMs)
{
    showMessage(text, colorFor(kind), durationMs);
}

void MessageBarHost::showMessage(const QString &text, const QColor &background, int durationMs)
{
    // Without this the old timer would close the new message early: one shown at 0 ms for 4000 ms
    // would take down a bar set at 3000 ms after only 1000 ms.
    if (_timer)
        _clock.cancel(_timer);
    _text = text;
    _background = background;
    _showing = true;
    // The label gets the text with line breaks prepared, while currentText keeps returning it as
    // given.
    _label->setText(base::withLaoBreaks(text));
    update();
    place();
    show();
    raise();
    _timer = _clock.callAfter(durationMs, this, [this] {
        // This timer has already fired; clearing the id keeps dismiss from cancelling it.
        _timer = 0;
        dismiss();
    });
}

void MessageBarHost::dismiss()
{
    if (_timer)
        _clock.cancel(_timer);
    _timer = 0;
    _showing = false;
    _text.clear();
    hide();
}

bool MessageBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && _showing)
        place();
    // The resize is only observed, so the root still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void MessageBarHost::place()
{
    auto *root = parentWidget();
    if (!root)
        return;
    // At least 16 pixels stay free on each side: a root 400 wide gives a bar of 368 at x 16, one
    // 1000 wide gives 560 at x 220.
    const int width = qMin(560, root->width() - 32);
    // heightForWidth is negative when the layout has no such relation; the size hint serves then,
    // and 48 is the least height.
    const int height =
            qMax(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry((root->width() - width) / 2, root->height() - height - 16, width, height);
}

MessageBarHost *rootScaffoldMessengerKey(const QWidget *context)
{
    RootWindow *root = hostWindow(context);
    return root ? root->messageBars() : nullptr;
}

bool showMessageBar(const QWidget *context, const QString &text, MessageKind kind, int durationMs)
{
    MessageBarHost *host = rootScaffoldMessengerKey(context);
    if (!host)
        return false;
    host->showMessage(text, kind, durationMs);
    return true;
}

} // namespace ui

#include "moc_message_bar_host.cpp"
