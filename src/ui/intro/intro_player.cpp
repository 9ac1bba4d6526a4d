#include "ui/intro/intro_player.h"

#include "base/clock.h"
#include "base/log.h"
#include "ui/intro/intro_assets.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

qint64 introStopwatch(const std::function<void()> &decode)
{
    QElapsedTimer timer;
    timer.start();
    decode();
    return timer.elapsed();
}

// The picture's colour at pixel (4, 4) rather than the corner (encoders soften the outermost
// pixels); none for a picture too small to have it.
std::optional<QColor> introEdgeColour(const QImage &frame)
{
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.width() < 5 || rgba.height() < 5)
        return std::nullopt;
    const uchar *px = rgba.constScanLine(4) + 4 * 4;
    return QColor(px[0], px[1], px[2]);
}

} // namespace

// The open picture, shared by the player and the work under way on the worker: whichever
// lets go last releases it. The work reads it one piece at a time (the player asks for the
// next piece only once the last one's result is back), so it needs no lock of its own.
struct IntroPlayer::Decoder
{
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QImageReader> reader;
    // Set once the player let go: the work still under way stops at its next step.
    std::atomic<bool> cancelled{false};
    QThread *home = nullptr; // the player's thread

    // Runs `result` on the player's thread: at once when already there, else queued to the
    // player, which drops it unrun when the player goes first (its queued calls die with it).
    void deliver(std::function<void()> result)
    {
        if (QThread::currentThread() == home) {
            if (!cancelled)
                result();
            return;
        }
        const std::lock_guard lock(_mutex);
        if (_receiver)
            QMetaObject::invokeMethod(_receiver, std::move(result), Qt::QueuedConnection);
    }
    void setReceiver(QObject *receiver)
    {
        const std::lock_guard lock(_mutex);
        _receiver = receiver;
    }

private:
    std::mutex _mutex;
    QObject *_receiver = nullptr; // guarded by _mutex; none once the player let go
};

// What opening a picture gave: the tier it settled on, its first frame and the lines to log.
struct IntroPlayer::Opened
{
    int tier = -1;
    int frameCount = 0;
    std::optional<Frame> first;
    std::optional<QColor> edge;
    QStringList logs;
    QString error; // empty on success
};

IntroPlayer::IntroPlayer(base::Clock &clock, Options options, QObject *parent)
    : QObject(parent)
    , _clock(clock)
    , _options(std::move(options))
    , _background(QColor::fromRgba(kStartBackground))
{
    if (!_options.timeDecode)
        _options.timeDecode = introStopwatch;
    if (!_options.load)
        _options.load = loadIntroAsset;
    if (!_options.worker) {
        // One thread: the player asks for one piece of work at a time.
        _pool.setMaxThreadCount(1);
        _options.worker = [this](std::function<void()> work) { _pool.start(std::move(work)); };
    }
}

IntroPlayer::~IntroPlayer()
{
    _clock.cancel(_safety);
    _clock.cancel(_step);
    release();
}

void IntroPlayer::start()
{
    if (_started)
        return;
    _started = true;
    _safety = _clock.callAfter(kSafetyMs, this, [this] { finish(); });
    _held = _options.holdFirstDecodeMs >= 0;
    _step = _clock.callAfter(std::max<qint64>(0, _options.holdFirstDecodeMs), this, [this] { play(); });
}

void IntroPlayer::releaseFirstDecode()
{
    if (!_held || _finished)
        return;
    _clock.cancel(_step);
    play();
}

void IntroPlayer::finish()
{
    if (_finished)
        return;
    _finished = true;
    _clock.cancel(_safety);
    _clock.cancel(_step);
    _safety = _step = 0;
    release();
    Q_EMIT finished();
}

void IntroPlayer::runOnWorker(std::function<void()> work)
{
    _options.worker(std::move(work));
}

void IntroPlayer::play()
{
    _step = 0;
    _held = false;
    if (_finished)
        return;
    // The screen is the toolkit's, read here; the rest runs on the worker.
    const int firstTier = std::clamp(
            _options.tier.value_or(tierForScreen(primaryScreenHeight())), 0, kLastIntroTier);
    auto decoder = std::make_shared<Decoder>();
    decoder->home = thread();
    decoder->setReceiver(this);
    _decoder = decoder;
    runOnWorker([this, decoder, firstTier, load = _options.load, timeDecode = _options.timeDecode] {
        Opened opened;
        for (int tier = firstTier;; ++tier) {
            if (decoder->cancelled)
                return;
            const QByteArray bytes = load(tier);
            if (bytes.isEmpty()) {
                opened.error = u"no picture for tier %1"_s.arg(tier);
                break;
            }
            decoder->reader.reset();
            decoder->buffer = std::make_unique<QBuffer>();
            decoder->buffer->setData(bytes);
            decoder->buffer->open(QIODevice::ReadOnly);
            decoder->reader = std::make_unique<QImageReader>(decoder->buffer.get());
            // A handler that cannot tell its frame count still yields the first frame.
            opened.frameCount = std::max(1, decoder->reader->imageCount());
            QImage image;
            const qint64 ms = timeDecode([&] { image = decoder->reader->read(); });
            if (image.isNull()) {
                opened.error = decoder->reader->errorString();
                break;
            }
            // The delay reported after a read belongs to the frame just read.
            opened.first = Frame{std::move(image), decoder->reader->nextImageDelay()};
            opened.tier = tier;
            if (ms <= kSlowFirstFrameMs || tier >= kLastIntroTier)
                break;
            opened.logs << u"intro: %1ms/frame @%2p → ລົງຂະໜາດ"_s.arg(ms).arg(introAssets()[tier].width);
            opened.first.reset();
        }
        if (opened.first)
            opened.edge = introEdgeColour(opened.first->image);
        decoder->deliver([this, decoder, opened = std::move(opened)]() mutable {
            onOpened(decoder, std::move(opened));
        });
    });
}

void IntroPlayer::onOpened(const std::shared_ptr<Decoder> &decoder, Opened opened)
{
    if (decoder != _decoder || _finished)
        return;
    for (const QString &line : std::as_const(opened.logs))
        base::logLine(line);
    if (!opened.error.isEmpty()) {
        fail(opened.error);
        return;
    }
    _tier = opened.tier;
    _frameCount = opened.frameCount;
    if (opened.edge && *opened.edge != _background) {
        _background = *opened.edge;
        Q_EMIT backgroundChanged();
        if (_finished)
            return;
    }
    _startMs = _clock.nowMs();
    _dueMs = 0;
    _shown = 0;
    _decoded = 1;
    _waiting.push_back(std::move(*opened.first));
    decodeAhead();
    if (!_finished)
        scheduleNext();
}

void IntroPlayer::decodeAhead()
{
    if (_decoding || !_decoder || _finished || _decoded >= _frameCount || _waiting.size() >= 2)
        return;
    _decoding = true;
    const std::shared_ptr<Decoder> decoder = _decoder;
    runOnWorker([this, decoder] {
        if (decoder->cancelled)
            return;
        std::optional<Frame> frame;
        QString error;
        QImage image = decoder->reader->read();
        if (image.isNull())
            error = decoder->reader->errorString();
        else
            frame = Frame{std::move(image), decoder->reader->nextImageDelay()};
        decoder->deliver([this, decoder, frame = std::move(frame), error = std::move(error)]() mutable {
            onDecoded(decoder, std::move(frame), std::move(error));
        });
    });
}

void IntroPlayer::onDecoded(const std::shared_ptr<Decoder> &decoder, std::optional<Frame> frame, QString error)
{
    if (decoder != _decoder || _finished)
        return;
    _decoding = false;
    if (!frame) {
        fail(error);
        return;
    }
    _waiting.push_back(std::move(*frame));
    ++_decoded;
    if (_overdue) {
        _overdue = false;
        showDue();
        return;
    }
    decodeAhead();
}

void IntroPlayer::scheduleNext()
{
    const qint64 wait = _dueMs - (_clock.nowMs() - _startMs);
    _step = _clock.callAfter(std::max<qint64>(0, wait), this, [this] { showDue(); });
}

void IntroPlayer::showDue()
{
    _step = 0;
    if (_finished) {
        release();
        return;
    }
    if (_waiting.empty()) {
        // Still being decoded: it is shown the moment it arrives, and nothing waits for it.
        _overdue = true;
        return;
    }
    const Frame shown = std::move(_waiting.front());
    _waiting.pop_front();
    _frame = shown.image;
    ++_shown;
    _dueMs += shown.durationMs > 0 ? shown.durationMs : kZeroDurationFrameMs;
    QPointer self(this);
    Q_EMIT frameChanged();
    if (!self || _finished)
        return;
    decodeAhead();
    if (_finished)
        return;
    if (_shown < _frameCount)
        scheduleNext();
    else
        _step = _clock.callAfter(kHoldLastFrameMs, this, [this] { finish(); });
}

void IntroPlayer::fail(const QString &error)
{
    base::logLine(u"intro: "_s + error);
    finish();
}

void IntroPlayer::release()
{
    if (_decoder) {
        _decoder->cancelled = true;
        _decoder->setReceiver(nullptr);
        _decoder.reset();
    }
    _decoding = false;
    _overdue = false;
    _waiting.clear();
}

} // namespace ui

#include "moc_intro_player.cpp"
