// The "vexlo_sound" module: sounds played through Qt Multimedia. Where the machine has no
// audio output it creates no media player at all.

#include "ui/services/sound_channel.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

#include <memory>

namespace {

class MediaSoundChannel final : public ui::SoundChannel
{
public:
    ~MediaSoundChannel() override
    {
        if (_player)
            _player->stop();
    }

    // Output and player are made at the first call that finds an audio device, then reused. False
    // means no device was found, and a later call looks again. True means playback was requested:
    // the source loads asynchronously and may still fail.
    bool play(const QUrl &url, float volume, bool loop) override
    {
        if (!_player) {
            if (QMediaDevices::audioOutputs().isEmpty())
                return false;
            _output = std::make_unique<QAudioOutput>();
            _player = std::make_unique<QMediaPlayer>();
            _player->setAudioOutput(_output.get());
        }
        // Stopping rewinds, so playing the same url again starts from its beginning.
        _player->stop();
        _output->setVolume(volume);
        _player->setLoops(loop ? QMediaPlayer::Infinite : 1);
        _player->setSource(url);
        _player->play();
        return true;
    }

    void stop() override
    {
        if (_player)
            _player->stop();
    }

private:
    std::unique_ptr<QAudioOutput> _output;
    // Declared after _output so that it is destroyed first and never outlives the output it plays
    // into.
    std::unique_ptr<QMediaPlayer> _player;
};

} // namespace

extern "C" Q_DECL_EXPORT void *vexloMakeSoundChannel()
{
    return static_cast<ui::SoundChannel *>(new MediaSoundChannel);
}
