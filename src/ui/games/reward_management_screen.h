#pragma once

// The lucky wheel's prizes: a name (as typed), a weight (whole, else 1) and one of eight
// colours for each; every add and delete hands the whole list to the save callback. Keys:
// "rewardName", "rewardWeight", "rewardColor0".."rewardColor7", "rewardAdd", rows
// "rewardRow<i>" with "rewardDelete". Event-loop thread.

#include "core/membership/reward.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace ui {

class RewardManagementScreen : public QWidget
{
public:
    static const QList<QRgb> &colors();

    RewardManagementScreen(QList<core::Reward> rewards, std::function<void(const QList<core::Reward> &)> onSave,
            base::Clock &clock, QWidget *parent = nullptr);

    const QList<core::Reward> &rewards() const { return _list; }
    void add();
    void remove(int index);

private:
    void render();

    QList<core::Reward> _list;
    std::function<void(const QList<core::Reward> &)> _onSave;
    base::Clock &_clock;
    QRgb _color;
    QLineEdit *_name;
    QLineEdit *_weight;
    QList<QPushButton *> _swatches;
    QVBoxLayout *_rows;
    QWidget *_rowBox;
};

} // namespace ui
