#pragma once

// The slot machine: the chosen member pays 50 points (from what is stored) for three reels
// that stop one after another; three of a kind or a pair pays points back, written with the
// history text in one write, and is announced. Closing mid-turn keeps the charge and scores
// nothing. Keys: "slotSound", "slotPlayerName", "slotPoints", "slotReel0".."slotReel2",
// "slotResult", "slotSpin", "slotClose". Event-loop thread.

#include "ui/games/lucky_wheel_screen.h"

#include <array>

class QVariantAnimation;

namespace ui {

class SlotMachineScreen : public QWidget
{
public:
    SlotMachineScreen(GameServices services, core::Member member, std::function<void(const core::Member &)> onChanged,
            QWidget *parent = nullptr);
    ~SlotMachineScreen() override;

    void spin();
    bool isSpinning() const { return _spinning; }
    void finishSpin();
    qint64 points() const { return _points; }
    const std::array<QString, 3> &targets() const { return _targets; }
    // The reels' stops, for tests that choose them.
    void setNextTargets(std::optional<std::array<int, 3>> indexes) { _nextTargets = indexes; }

private:
    void frame(double v);
    // Runs the points counter from `from` to the current points.
    void countTo(qint64 from);
    void evaluate();
    void render();

    GameServices _services;
    core::Member _member;
    std::function<void(const core::Member &)> _onChanged;
    qint64 _points;
    std::array<QString, 3> _reels;
    std::array<QString, 3> _targets;
    std::array<bool, 3> _stopped{false, false, false};
    bool _spinning = false;
    QString _resultText;
    std::optional<std::array<int, 3>> _nextTargets;
    std::array<QLabel *, 3> _reelLabels{};
    QLabel *_pointsLabel;
    QLabel *_result;
    QPushButton *_spinButton;
    QToolButton *_sound;
    QVariantAnimation *_animation;
    QVariantAnimation *_counter;
    double _shownPoints;
};

} // namespace ui
