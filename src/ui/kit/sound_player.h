#pragma once

// One audio channel behind a seam: the sounds of the games and the new-order bell play through
// it, and tests record what would have played. `asset` is a bundled sound's name such as
// "sounds/bell.mp3". play() throws SoundError when the sound cannot be played (missing asset,
// no audio output); callers that must stay silent catch it.

#include "base/error.h"

#include <QString>

#include <functional>
#include <memory>

namespace ui {

class SoundError : public base::Error
{
public:
    using Error::Error;
};

enum class Repeat { Once, Loop };

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Replaces whatever this channel is playing.
    virtual void play(const QString &asset, double volume, Repeat repeat) = 0;
    virtual void stop() = 0;
};

using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

} // namespace ui
