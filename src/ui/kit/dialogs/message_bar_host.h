#pragma once

// The root message area: short message bars at the bottom of the root window, above every
// page and dialog. One bar shows at a time; a new message replaces the one showing, so a
// burst of events never leaves a queue of stale bars behind. Timed on the injected clock.

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace base {
class Clock;
}

namespace ui {

enum class MessageKind { Info, Success, Error, Warning };

class MessageBarHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;

    MessageBarHost(base::Clock &clock, QWidget *root);
    ~MessageBarHost() override;

    void showMessage(const QString &text, MessageKind kind = MessageKind::Info,
            int durationMs = defaultDurationMs);
    void showMessage(const QString &text, const QColor &background, int durationMs);
    void dismiss();

    bool isShowing() const { return _showing; }
    QString currentText() const { return _text; }
    QColor currentColor() const { return _background; }

    static QColor colorFor(MessageKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The bar's colour follows the message's kind, so it is painted rather than themed.
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    base::Clock &_clock;
    QLabel *_label;
    quint64 _timer = 0;
    bool _showing = false;
    QString _text;
    QColor _background;
};

// The message area of the root window `context` is in, or null when it is in none (or null).
MessageBarHost *rootScaffoldMessengerKey(const QWidget *context);

// Shows a bar on the message area of the root window `context` is in; false when it is in
// none (a widget that has gone: hold it in a QPointer across awaits).
bool showMessageBar(const QWidget *context, const QString &text, MessageKind kind = MessageKind::Info,
        int durationMs = MessageBarHost::defaultDurationMs);

} // namespace ui
