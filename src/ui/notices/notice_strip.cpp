/*
 * Stacks notice bars at the bottom centre of a screen widget, at most one for a key. Showing a
 * notice builds its bar and, when it has a duration, a timer; the buttons and the timer all end in
 * dismiss, which hides the strip with its last bar. Bars and timers are kept in two maps under the
 * same keys. The strip sets its own geometry, so it watches the screen for resizes.
 */
#include "ui/notices/notice_strip.h"

#include "base/clock.h"
#include "ui/kit/theme/style_role.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

NoticeStrip::NoticeStrip(base::Clock &clock, QWidget *screen)
    : QWidget(screen)
    , _clock(clock)
    , _column(new QVBoxLayout(this))
{
    setObjectName(u"counterNotices"_s);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(6);
    screen->installEventFilter(this);
    hide();
}

NoticeStrip::~NoticeStrip()
{
    // The callbacks use this strip, so none may fire after it is gone.
    for (quint64 id : std::as_const(_timers))
        _clock.cancel(id);
}

QFrame *NoticeStrip::bar(const QString &key) const
{
    return _bars.value(key);
}

void NoticeStrip::showNotice(Notice notice)
{
    // Also cancels the older bar's timer, which would otherwise take down the new bar early.
    dismiss(notice.key);
    auto *bar = new QFrame(this);
    bar->setObjectName(u"counterNotice"_s);
    bar->setProperty("noticeKey", notice.key);
    bar->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(bar, notice.role);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 8, 8);
    auto *text = new QLabel(notice.text, bar);
    text->setObjectName(u"counterNoticeText"_s);
    text->setWordWrap(true);
    kit::setRole(text, notice.bold ? u"noticeTextBold"_s : u"noticeText"_s);
    row->addWidget(text, 1);
    const QString key = notice.key;
    if (!notice.actionText.isEmpty()) {
        auto *action = new QPushButton(notice.actionText, bar);
        action->setObjectName(u"counterNoticeAction"_s);
        kit::setRole(action, u"noticeAction"_s);
        row->addWidget(action);
        connect(action, &QPushButton::clicked, this, [this, key, fn = std::move(notice.onAction)] {
            // Dismissed before the action runs, so the action can show a new notice under the same
            // key and keep it. The button is deleted later, so this closure stays alive meanwhile.
            dismiss(key);
            if (fn)
                fn();
        });
    }
    auto *close = new QPushButton(u"✕"_s, bar);
    close->setObjectName(u"counterNoticeClose"_s);
    kit::setRole(close, u"noticeAction"_s);
    row->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this, key] { dismiss(key); });

    _column->addWidget(bar);
    _bars.insert(key, bar);
    if (notice.durationMs > 0)
        _timers.insert(key, _clock.callAfter(notice.durationMs, bar, [this, key] {
            // The timer has already fired; with its id removed, dismiss has nothing to cancel.
            _timers.remove(key);
            dismiss(key);
        }));
    show();
    place();
    raise();
}

void NoticeStrip::dismiss(const QString &key)
{
    // An unknown key yields 0 here and a null bar below, so dismissing it is harmless.
    if (const auto t = _timers.take(key); t != 0)
        _clock.cancel(t);
    if (QPointer<QFrame> bar = _bars.take(key)) {
        // Deletion waits for the event loop; hiding takes the bar out of the layout's size at
        // once, before place() measures it.
        bar->hide();
        bar->deleteLater();
    }
    if (_bars.isEmpty())
        hide();
    else
        place();
}

bool NoticeStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void NoticeStrip::place()
{
    QWidget *screen = parentWidget();
    if (!screen)
        return;
    // An 800-pixel screen gives a width of 560 at x 120; a 400-pixel one gives 376 at x 12.
    const int width = qMin(560, screen->width() - 24);
    const int height = _column->sizeHint().height();
    setGeometry((screen->width() - width) / 2, screen->height() - height - 16, width, height);
}

} // namespace ui

#include "moc_notice_strip.cpp"
