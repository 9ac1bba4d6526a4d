#pragma once

// The full-screen intro the splash page shows while it decides where the user goes: the
// intro animation (IntroPlayer) on a background matched to the picture's edge, skipped by a
// tap anywhere, and an exit animation (grow to 1.35 times and fade out) once the splash
// starts to leave. `onFinished` runs once, while the intro still exists.

#include "ui/intro/intro_player.h"

#include <QWidget>

#include <functional>

namespace base {
class Clock;
}

namespace ui {

class ClockAnimation;

class AppIntro : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kExitScaleMs = 650;
    static constexpr qint64 kExitFadeMs = 600;
    static constexpr qreal kExitScale = 1.35;
    // How long the program's intro waits for its first paint before it decodes anyway (a
    // window started minimised is not painted): its IntroPlayer::Options::holdFirstDecodeMs.
    static constexpr qint64 kFirstPaintWaitMs = 100;

    AppIntro(std::function<void()> onFinished, base::Clock &clock, IntroPlayer::Options options,
            QWidget *parent = nullptr);

    // True: the splash is leaving and the intro animates out; false: back at rest at once.
    void setExiting(bool exiting);
    bool isExiting() const { return _exiting; }

    IntroPlayer *player() const { return _player; }
    // The exit animation as it stands: 1 and 1 at rest, 1.35 and 0 at its end.
    qreal contentScale() const;
    qreal contentOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onFinished;
    IntroPlayer *_player;
    ClockAnimation *_exit;
    bool _exiting = false;
    bool _painted = false;
};

} // namespace ui
