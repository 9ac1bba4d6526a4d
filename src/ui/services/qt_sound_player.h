#pragma once

// The sound channel on the program's audio output (the "vexlo_sound" module, loaded when a
// sound first plays). Where the machine has no audio output it creates no media player at all
// and play() reports SoundError, so a shop PC without speakers (or a test machine) stays silent
// and quiet; so does a missing module. Assets are looked up in the program's resources
// (":/sounds/...") and then in the "sounds" folder beside the executable.

#include "ui/kit/sound_player.h"

#include <QUrl>

#include <memory>

namespace ui {

class SoundChannel;

class QtSoundPlayer final : public SoundPlayer
{
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    void play(const QString &asset, double volume, Repeat repeat) override;
    void stop() override;

    static SoundPlayerFactory factory();
    // The URL of a bundled sound, or an empty URL when it is not there.
    static QUrl resolve(const QString &asset);

private:
    std::unique_ptr<SoundChannel> _channel;
};

} // namespace ui
