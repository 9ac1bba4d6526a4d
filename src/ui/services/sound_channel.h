#pragma once

// The audio output behind QtSoundPlayer, made by the program's "vexlo_sound" module
// (base/module.h), so that the media libraries load only when a sound first plays. Declared on
// Qt's types alone: the module and the program share nothing else.

#include <QUrl>

namespace ui {

class SoundChannel
{
public:
    virtual ~SoundChannel() = default;
    // Plays `url` in place of what was playing, `loop` for ever or once. False, and nothing
    // played, when the machine has no audio output.
    virtual bool play(const QUrl &url, float volume, bool loop) = 0;
    virtual void stop() = 0;
};

// The module's name and its factory, `extern "C" void *vexloMakeSoundChannel()`, which
// answers a new SoundChannel.
inline constexpr const char *kSoundModule = "vexlo_sound";
inline constexpr const char *kSoundChannelFactory = "vexloMakeSoundChannel";

} // namespace ui
