#pragma once

// The sounds of the reward games (lucky wheel, slot machine): three channels made on first use
// (`_sfx` one-shot effects, `_loop` the spin and the coin, `_bgm` the music) and a mute flag
// kept in the preference `game_muted`. Nothing plays while muted; haptic impulses are given
// even then. Every playback failure (missing sound, no audio device) is swallowed: a game never
// stops for its sound. Owned by `app`; event-loop thread.

#include "ui/services/haptics.h"
#include "ui/kit/sound_player.h"

#include <memory>

namespace base {
class Prefs;
}

namespace ui {

class GameSounds
{
public:
    GameSounds(base::Prefs &prefs, SoundPlayerFactory players, Haptics &haptics);
    ~GameSounds();

    // Reads the mute flag (absent means not muted).
    void load();
    bool isMuted() const { return _muted; }
    // Saves the flag; muting stops the spin loop and the music (unmuting restarts neither).
    void setMuted(bool muted);

    void startSpin();
    void stopSpin();
    // Plays once on the spin channel, so it replaces a running spin loop.
    void coin();
    void tick();
    void win();
    void jackpot();
    void startBgm();
    void stopBgm();

private:
    // The effects channel plays "sounds/" + name.
    void _p(const QString &name, double volume = 1.0);
    void play(std::unique_ptr<SoundPlayer> &channel, const QString &asset, double volume,
            Repeat repeat);
    void stop(std::unique_ptr<SoundPlayer> &channel);

    base::Prefs &_prefs;
    SoundPlayerFactory _players;
    Haptics &_haptics;
    std::unique_ptr<SoundPlayer> _sfx;
    std::unique_ptr<SoundPlayer> _loop;
    std::unique_ptr<SoundPlayer> _bgm;
    bool _muted = false;
};

} // namespace ui
