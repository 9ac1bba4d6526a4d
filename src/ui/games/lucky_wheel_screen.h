#pragma once

// The lucky wheel: a member chosen among the counter's members spends a free spin or 20
// points on a turn of the wheel over the shop's prizes. A turn is paid from the stored member
// first (another device may have spent the points) and only then does the wheel turn; the
// prize drawn by weight is written to the member's history (a free-spin prize gives one more
// spin in the same write) and announced. Closing mid-turn keeps the charge and writes no
// prize. Keys: "wheelSound", "wheelMember", "wheelHistory", "wheelFace", "wheelSpin",
// "wheelStatus"; the history dialog "wheelHistoryDialog". Event-loop thread.

#include "core/membership/member.h"
#include "core/membership/reward.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace base {
class Clock;
class Random;
} // namespace base
namespace data {
class MemberBook;
}

namespace ui {

class GameSounds;
class WheelFace;

struct GameServices
{
    data::MemberBook &book;
    base::Clock &clock;
    base::Random &random;
    GameSounds *sounds = nullptr; // none: silent
};

class LuckyWheelScreen : public QWidget
{
public:
    LuckyWheelScreen(GameServices services, QList<core::Member> members, QList<core::Reward> rewards,
            std::function<void(const core::Member &)> onChanged, QWidget *parent = nullptr);
    ~LuckyWheelScreen() override;

    void choose(int index);
    void spin();
    bool isSpinning() const { return _spinning; }
    // Ends a running turn at once (as the animation's end would).
    void finishSpin();
    const QList<core::Member> &members() const { return _members; }

private:
    void render();
    void landed(int prize, double delta);
    void showHistory();
    void refuse(const QString &icon, const QString &message, const QString &title, std::optional<QString> help,
            const QString &close);

    GameServices _services;
    QList<core::Member> _members;
    QList<core::Reward> _rewards;
    std::function<void(const core::Member &)> _onChanged;
    int _selected = -1;
    double _angle = 0;
    bool _spinning = false;
    QComboBox *_picker;
    QPushButton *_history;
    WheelFace *_face;
    QPushButton *_hub;
    QLabel *_status;
    QToolButton *_sound;
    QVariantAnimation *_animation;
};

} // namespace ui
