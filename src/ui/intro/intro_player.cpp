#include "ui/intro/intro_player.h"

#include "base/clock.h"
#include "base/log.h"
#include "ui/intro/intro_assets.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

qint64 stopwatch(const std::function<void()> &decode)
{
    QElapsedTimer timer;
    timer.start();
    decode();
    return timer.elapsed();
}

} // namespace

IntroPlayer::IntroPlayer(base::Clock &clock, Options options, QObject *parent)
    : QObject(parent)
    , _clock(clock)
    , _options(std::move(options))
    , _background(QColor::fromRgba(kStartBackground))
{
    if (!_options.timeDecode)
        _options.timeDecode = stopwatch;
    if (!_options.load)
        _options.load = loadIntroAsset;
}

IntroPlayer::~IntroPlayer()
{
    _clock.cancel(_safety);
    _clock.cancel(_step);
}

void IntroPlayer::start()
{
    if (_started)
        return;
    _started = true;
    _safety = _clock.callAfter(kSafetyMs, this, [this] { finish(); });
    _step = _clock.callAfter(0, this, [this] { play(); });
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

void IntroPlayer::play()
{
    _step = 0;
    if (_finished)
        return;
    int tier = std::clamp(
            _options.tier.value_or(tierForScreen(primaryScreenHeight())), 0, kLastIntroTier);
    for (;;) {
        qint64 ms = 0;
        const QString error = open(tier, &ms);
        if (!error.isEmpty()) {
            fail(error);
            return;
        }
        if (ms <= kSlowFirstFrameMs || tier >= kLastIntroTier)
            break;
        base::logLine(u"intro: %1ms/frame @%2p → ລົງຂະໜາດ"_s.arg(ms).arg(introAssets()[tier].width));
        release();
        ++tier;
    }
    _tier = tier;
    matchEdgeColor(_inHand.image);
    _startMs = _clock.nowMs();
    _dueMs = 0;
    _shown = 0;
    decodeFollowingAndWait();
}

QString IntroPlayer::open(int tier, qint64 *decodeMs)
{
    const QByteArray bytes = _options.load(tier);
    if (bytes.isEmpty())
        return u"no picture for tier %1"_s.arg(tier);
    _buffer = std::make_unique<QBuffer>();
    _buffer->setData(bytes);
    _buffer->open(QIODevice::ReadOnly);
    _reader = std::make_unique<QImageReader>(_buffer.get());
    // A handler that cannot tell its frame count still yields the first frame.
    _frameCount = std::max(1, _reader->imageCount());
    std::optional<Frame> first;
    *decodeMs = _options.timeDecode([this, &first] { first = readFrame(); });
    if (!first)
        return _reader->errorString();
    _inHand = std::move(*first);
    return {};
}

std::optional<IntroPlayer::Frame> IntroPlayer::readFrame()
{
    if (!_reader)
        return std::nullopt;
    QImage image = _reader->read();
    if (image.isNull())
        return std::nullopt;
    // The delay reported after a read belongs to the frame just read.
    return Frame{std::move(image), _reader->nextImageDelay()};
}

void IntroPlayer::matchEdgeColor(QImage frame)
{
    // Pixel (4, 4) rather than the corner: encoders soften the outermost pixels.
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    frame = QImage();
    if (rgba.width() < 5 || rgba.height() < 5)
        return;
    const uchar *px = rgba.constScanLine(4) + 4 * 4;
    const QColor colour(px[0], px[1], px[2]);
    if (colour == _background)
        return;
    _background = colour;
    Q_EMIT backgroundChanged();
}

void IntroPlayer::decodeFollowingAndWait()
{
    _following = {};
    if (_shown + 1 < _frameCount) {
        std::optional<Frame> next = readFrame();
        if (!next) {
            fail(_reader->errorString());
            return;
        }
        _following = std::move(*next);
    }
    const qint64 wait = _dueMs - (_clock.nowMs() - _startMs);
    _step = _clock.callAfter(std::max<qint64>(0, wait), this, [this] { showInHand(); });
}

void IntroPlayer::showInHand()
{
    _step = 0;
    if (_finished) {
        release();
        return;
    }
    const Frame shown = std::exchange(_inHand, {});
    _frame = shown.image;
    ++_shown;
    _dueMs += shown.durationMs > 0 ? shown.durationMs : kZeroDurationFrameMs;
    QPointer self(this);
    Q_EMIT frameChanged();
    if (!self || _finished)
        return;
    _inHand = std::exchange(_following, {});
    if (!_inHand.image.isNull() && _shown < _frameCount)
        decodeFollowingAndWait();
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
    _reader.reset();
    _buffer.reset();
    _inHand = {};
    _following = {};
}

} // namespace ui

#include "moc_intro_player.cpp"
