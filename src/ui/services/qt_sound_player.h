#pragma once

// The sound channel on the program's audio output (the "vexlo_sound" module, loaded when a
// sound first plays). Where the machine has no audio output it creates no media player at all
// and play() reports SoundError, so a shop PC without speakers (or a test machine) stays silent
// and quiet; so does a missing module. Assets are looked up in the program's resources
// (":/sounds/...") and then in the "sounds" folder of the program's own folder, the one its
// modules are in.

#include "base/module.h"
#include "ui/kit/sound_player.h"

#include <QUrl>

#include <memory>

namespace ui {

class SoundChannel;

class QtSoundPlayer final : public SoundPlayer
{
public:
    explicit QtSoundPlayer(base::Modules modules);
    ~QtSoundPlayer() override;

    void play(const QString &asset, double volume, Repeat repeat) override;
    void stop() override;

    // Players over the modules and sounds of `modules`' folder.
    static SoundPlayerFactory factory(base::Modules modules);
    // The URL of a bundled sound, or an empty URL when it is not there.
    QUrl resolve(const QString &asset) const;

private:
    base::Modules _modules;
    std::unique_ptr<SoundChannel> _channel;
};

} // namespace ui
