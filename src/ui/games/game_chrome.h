#pragma once

// What both games put around their play: the sound button of the title bar (muted speaker
// "ເປີດສຽງ" while muted, else speaker "ປິດສຽງ"; pressing it flips the stored flag and starts the
// music when sound is back on), and the music started at opening. Event-loop thread.

#include <QString>

#include <functional>

class QToolButton;

namespace ui {

class GameSounds;
struct PageBar;

QToolButton *addSoundButton(PageBar &bar, const QString &key, GameSounds *sounds, std::function<void()> redraw);
void showSoundState(QToolButton *button, const GameSounds *sounds);

} // namespace ui
