#pragma once

// The counter's notices with an action (new online orders, a table calling, stock corrected,
// a relayed print that failed): bars stacked at the bottom of the screen, each with its text,
// an optional white action and a dismiss mark. A bar stays until its action is tapped or it is
// dismissed, unless it was given a duration (timed on the injected clock). A notice shown again
// under the same key replaces the older one. Keys: counterNotice (each bar),
// counterNoticeText, counterNoticeAction, counterNoticeClose. Event-loop thread.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace ui {

class NoticeStrip : public QWidget
{
    Q_OBJECT
public:
    // The look of a bar: a theme role ("noticeGreen", "noticeOrange", "noticeInfo",
    // "noticeError").
    struct Notice
    {
        QString key;
        QString text;
        QString role;
        QString actionText; // none: no action
        std::function<void()> onAction;
        qint64 durationMs = 0; // 0: until tapped or dismissed
        bool bold = false;
    };

    NoticeStrip(base::Clock &clock, QWidget *screen);
    ~NoticeStrip() override;

    void showNotice(Notice notice);
    void dismiss(const QString &key);
    int count() const { return int(_bars.size()); }
    // The bar of `key`, or null.
    QFrame *bar(const QString &key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    base::Clock &_clock;
    QVBoxLayout *_column;
    QHash<QString, QPointer<QFrame>> _bars;
    QHash<QString, quint64> _timers;
};

} // namespace ui
