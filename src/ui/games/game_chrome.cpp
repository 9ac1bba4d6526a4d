/*
 * Adds a sound toggle to a game's title bar, starts the music, and draws the button from the mute
 * state.
 */
#include "ui/games/game_chrome.h"

#include "ui/kit/pages/page_bar.h"
#include "ui/services/game_sounds.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

QToolButton *addSoundButton(PageBar &bar, const QString &key, GameSounds *sounds, std::function<void()> redraw)
{
    auto *button = new QToolButton(bar.bar);
    button->setObjectName(key);
    bar.row->addWidget(button);
    // With the button as context, the connection ends when the button does. The handler leaves its
    // look to redraw.
    QObject::connect(button, &QToolButton::clicked, button, [sounds, redraw = std::move(redraw)] {
        if (!sounds)
            return;
        sounds->setMuted(!sounds->isMuted());
        if (!sounds->isMuted())
            sounds->startBgm();
        if (redraw)
            redraw();
    });
    if (sounds)
        sounds->startBgm();
    showSoundState(button, sounds);
    return button;
}

void showSoundState(QToolButton *button, const GameSounds *sounds)
{
    // Without a sound service the button shows the unmuted state.
    const bool muted = sounds && sounds->isMuted();
    button->setText(muted ? QStringLiteral("🔇") : QStringLiteral("🔊"));
    button->setToolTip(muted ? QStringLiteral("ເປີດສຽງ") : QStringLiteral("ປິດສຽງ"));
}

} // namespace ui
