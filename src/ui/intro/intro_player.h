#pragma once

// What the app intro plays, apart from how it is drawn (AppIntro): it picks the largest
// picture size whose first frame this machine decodes within 40 ms, shows every frame on the
// picture's own schedule, and ends exactly once: after the last frame, on a tap, or by the
// 6 s safety timer, whichever comes first. Owned by its AppIntro; event-loop thread only.
//
// Invariants:
//  1. `finished` is emitted at most once, and never from the destructor.
//  2. No frame is skipped: a frame that is late is shown at once, and the ones after it keep
//     their due times, so playback catches up with the schedule without dropping frames.
//  3. Decoding of the next frame happens while the current one is on screen.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QBuffer;
class QImageReader;

namespace base {
class Clock;
}

namespace ui {

class IntroPlayer : public QObject
{
    Q_OBJECT
public:
    // Runs `decode` and gives the milliseconds it took.
    using DecodeTimer = std::function<qint64(const std::function<void()> &decode)>;
    // The bytes of a tier's picture.
    using AssetLoader = std::function<QByteArray(int tier)>;

    struct Options
    {
        // The tier to try first; none: the one for the primary screen (tierForScreen).
        std::optional<int> tier;
        // Default: a steady stopwatch.
        DecodeTimer timeDecode;
        // Default: the pictures in the application's resources.
        AssetLoader load;
    };

    static constexpr qint64 kSafetyMs = 6000;
    static constexpr qint64 kSlowFirstFrameMs = 40;
    static constexpr qint64 kZeroDurationFrameMs = 33;
    static constexpr qint64 kHoldLastFrameMs = 500;
    static constexpr quint32 kStartBackground = 0xFFE36B28;

    IntroPlayer(base::Clock &clock, Options options, QObject *parent = nullptr);
    ~IntroPlayer() override;

    // Arms the safety timer and starts playing on the next turn of the clock, so the
    // background is painted before the first decode. Later calls do nothing.
    void start();
    // Ends the intro (tap, safety timer, end of playback): the first call emits `finished`
    // and releases the decoder; the frame on screen stays for the exit animation.
    void finish();

    bool isFinished() const { return _finished; }
    // The frame on screen, null before the first one.
    QImage frame() const { return _frame; }
    QColor background() const { return _background; }
    // The tier being played, -1 before one was chosen.
    int tier() const { return _tier; }
    int framesShown() const { return _shown; }

Q_SIGNALS:
    void frameChanged();
    void backgroundChanged();
    void finished();

private:
    struct Frame
    {
        QImage image;
        qint64 durationMs = 0;
    };

    void play();
    // Opens the tier's picture and decodes its first frame into _inHand; gives the error text,
    // empty on success.
    QString open(int tier, qint64 *decodeMs);
    std::optional<Frame> readFrame();
    void matchEdgeColor(QImage frame);
    void decodeFollowingAndWait();
    void showInHand();
    void fail(const QString &error);
    void release();

    base::Clock &_clock;
    Options _options;
    bool _started = false;
    bool _finished = false;
    quint64 _safety = 0;
    quint64 _step = 0;

    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QImageReader> _reader;
    int _tier = -1;
    int _frameCount = 0;
    int _shown = 0;
    qint64 _startMs = 0;
    qint64 _dueMs = 0;
    Frame _inHand;
    Frame _following;

    QImage _frame;
    QColor _background;
};

} // namespace ui
