/*
 * Plays the game sounds through play() and stop(), which take one of three channels and hold the
 * rules for muting, first use and failures. A new sound on a channel takes the place of the one
 * before, while sounds on different channels can overlap.
 */
#include "ui/services/game_sounds.h"

#include "base/prefs.h"
#include "core/counter/device_settings.h"

namespace ui {

GameSounds::GameSounds(base::Prefs &prefs, SoundPlayerFactory players, Haptics &haptics)
    : _prefs(prefs)
    , _players(std::move(players))
    , _haptics(haptics)
{ }

GameSounds::~GameSounds() = default;

void GameSounds::load()
{
    _muted = core::devicePrefs::gameMuted.read(_prefs);
}

void GameSounds::setMuted(bool muted)
{
    _muted = muted;
    core::devicePrefs::gameMuted.write(_prefs, muted);
    // The effects channel is left alone, so a short effect already started runs to its end.
    if (muted) {
        stop(_loop);
        stop(_bgm);
    }
}

void GameSounds::startSpin()
{
    play(_loop, QStringLiteral("sounds/spin.wav"), 0.55, Repeat::Loop);
}

void GameSounds::stopSpin()
{
    stop(_loop);
}

void GameSounds::coin()
{
    // Sharing the channel means the coin ends the spin sound without a stopSpin() call.
    play(_loop, QStringLiteral("sounds/coin.wav"), 0.85, Repeat::Once);
}

void GameSounds::tick()
{
    _p(QStringLiteral("tick.wav"), 0.6);
    _haptics.impulse(HapticKind::SelectionClick);
}

void GameSounds::win()
{
    _p(QStringLiteral("win.wav"), 1.0);
    _haptics.impulse(HapticKind::Medium);
}

void GameSounds::jackpot()
{
    _p(QStringLiteral("jackpot.wav"), 1.0);
    _haptics.impulse(HapticKind::Heavy);
}

void GameSounds::startBgm()
{
    play(_bgm, QStringLiteral("sounds/bgm.wav"), 0.32, Repeat::Loop);
}

void GameSounds::stopBgm()
{
    stop(_bgm);
}

void GameSounds::_p(const QString &name, double volume)
{
    play(_sfx, QStringLiteral("sounds/") + name, volume, Repeat::Once);
}

void GameSounds::play(
        std::unique_ptr<SoundPlayer> &channel, const QString &asset, double volume, Repeat repeat)
{
    // Checked before a player is made, so a muted game creates none.
    if (_muted)
        return;
    try {
        // If the factory is empty or fails, the channel stays null and the next sound tries again.
        if (!channel && _players)
            channel = _players();
        if (channel)
            channel->play(asset, volume, repeat);
    } catch (const std::exception &) {
        // A game never stops for its sound.
    }
}

// Failures are caught per channel, so in setMuted() a failing loop cannot keep the music from
// being stopped.
void GameSounds::stop(std::unique_ptr<SoundPlayer> &channel)
{
    try {
        if (channel)
            channel->stop();
    } catch (const std::exception &) { }
}

} // namespace ui
