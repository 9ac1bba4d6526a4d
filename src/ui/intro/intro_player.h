#pragma once

// What the app intro plays, apart from how it is drawn (AppIntro): it picks the largest
// picture size whose first frame this machine decodes within 40 ms, shows every frame on the
// picture's own schedule, and ends exactly once: after the last frame, on a tap, or by the
// 6 s safety timer, whichever comes first. Owned by its AppIntro; its own calls and signals
// are on the event-loop thread, and the picture is decoded away from it (Options::worker).
//
// Invariants:
//  1. `finished` is emitted at most once, and never from the destructor.
//  2. No frame is skipped: a frame that is late is shown at once (the moment it is decoded,
//     when it was not ready at its due time), and the ones after it keep their due times, so
//     playback catches up with the schedule without dropping frames.
//  3. Decoding of the next frame happens while the current one is on screen, and the event
//     loop never waits for it; at most two decoded frames wait to be shown. The first frame
//     is handed over as soon as it is decoded, before any other.
//  4. A frame decoded after the intro ended, or after the player is gone, is dropped unseen;
//     the decoder is released by whichever side holds it last.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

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
    // Runs one piece of the decoding (opening a tier and its first frame, or one frame).
    using Worker = std::function<void(std::function<void()> work)>;

    struct Options
    {
        // The tier to try first; none: the one for the primary screen (tierForScreen).
        std::optional<int> tier;
        // Default: a steady stopwatch.
        DecodeTimer timeDecode;
        // Default: the pictures in the application's resources.
        AssetLoader load;
        // Default: a thread the player owns; each result comes back to the player
        // through the event loop. A worker that runs the work in place, on the player's
        // thread, has each result taken at once (tests on a manual clock). `timeDecode` and
        // `load` run where the worker runs the work.
        Worker worker;
        // From 0: the first decode waits for releaseFirstDecode() (the owner's first paint), or
        // this long at most. Its start loads the picture's format library on the worker, which
        // slows the first paint of the window going on beside it. -1: it starts at once.
        qint64 holdFirstDecodeMs = -1;
    };

    static constexpr qint64 kSafetyMs = 6000;
    static constexpr qint64 kSlowFirstFrameMs = 40;
    static constexpr qint64 kZeroDurationFrameMs = 33;
    static constexpr qint64 kHoldLastFrameMs = 500;
    static constexpr quint32 kStartBackground = 0xFFE36B28;

    IntroPlayer(base::Clock &clock, Options options, QObject *parent = nullptr);
    ~IntroPlayer() override;

    // Arms the safety timer and starts playing on the next turn of the clock, so the
    // background is painted before the first frame. Later calls do nothing.
    void start();
    // Plays at once if the first decode is held (Options::holdFirstDecodeMs); otherwise
    // nothing.
    void releaseFirstDecode();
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
    // The picture's frame count, 0 before it is open.
    int frameCount() const { return _frameCount; }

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
    struct Decoder;
    struct Opened;

    void play();
    void onOpened(const std::shared_ptr<Decoder> &decoder, Opened opened);
    // Asks for the next frame when none is being decoded, one is left and fewer than two wait.
    void decodeAhead();
    void onDecoded(const std::shared_ptr<Decoder> &decoder, std::optional<Frame> frame, QString error);
    // Hands `work` to the worker; what it gives back runs here (see Decoder::deliver).
    void runOnWorker(std::function<void()> work);
    void scheduleNext();
    void showDue();
    void fail(const QString &error);
    void release();

    base::Clock &_clock;
    Options _options;
    bool _started = false;
    bool _finished = false;
    quint64 _safety = 0;
    quint64 _step = 0;
    bool _held = false; // the first decode waits (Options::holdFirstDecodeMs)

    std::shared_ptr<Decoder> _decoder;
    bool _decoding = false; // a frame is being decoded
    bool _overdue = false; // the due frame was not decoded in time: shown on arrival
    int _tier = -1;
    int _frameCount = 0;
    int _decoded = 0;
    int _shown = 0;
    qint64 _startMs = 0;
    qint64 _dueMs = 0;
    std::deque<Frame> _waiting; // decoded, not yet shown, in order

    QImage _frame;
    QColor _background;
    // The default worker's thread. Last, so it goes first: its end waits for a piece of work
    // under way, whose result then finds no player to return to and is dropped.
    QThreadPool _pool;
};

} // namespace ui
