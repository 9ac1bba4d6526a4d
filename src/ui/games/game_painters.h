#pragma once

// The games' drawing: the wheel face over the prize list, the pointer, the confetti, and the
// widgets and celebration dialog built on them. Angles in radians, 0 at 3 o'clock, clockwise.
// Event-loop thread.

#include "core/membership/reward.h"
#include "core/rewards/reward_game.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>
#include <QSizeF>
#include <QWidget>

#include <vector>

class QPainter;
class QVariantAnimation;

namespace ui {

// The rim, one sector per prize with its name, 3·n rim lights and the hub, in `size`.
void paintWheel(QPainter &p, const QSizeF &size, const QList<core::Reward> &rewards);
// A red triangle pointing down with a white outline.
void paintPointer(QPainter &p, const QSizeF &size);
// The scraps at progress t in [0, 1].
void paintConfetti(QPainter &p, const QSizeF &size, const std::vector<core::Confetto> &scraps, double t);

// The wheel turned by `rotation`, under the pointer at 12 o'clock.
class WheelFace : public QWidget
{
public:
    explicit WheelFace(QList<core::Reward> rewards, QWidget *parent = nullptr);
    void setRotation(double radians);
    double rotation() const { return _rotation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<core::Reward> _rewards;
    double _rotation = 0;
};

// "ຍິນດີນຳ!" with the prize's text over falling confetti; closed only by "ຕົກລົງ". Key:
// "celebrationDialog", "celebrationText", "celebrationOk".
class CelebrationDialog : public ModalDialog
{
public:
    CelebrationDialog(const QString &text, std::vector<core::Confetto> scraps);
    double confettiProgress() const { return _t; }
    const std::vector<core::Confetto> &scraps() const { return _scraps; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<core::Confetto> _scraps;
    double _t = 0;
    QVariantAnimation *_confetti;
    QVariantAnimation *_pop;
};

} // namespace ui
