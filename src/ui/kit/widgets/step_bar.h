#pragma once

// A bar of steps in equal columns: a circle per step with connectors between them and the
// step's label under it. A done step shows a check on green, the current one its number on the
// brand colour, a pending one its number on grey; a connector is green towards a step that has
// started. Painted from the theme's colours.

#include <QString>
#include <QWidget>

#include <vector>

namespace ui::kit {

class StepBar : public QWidget
{
    Q_OBJECT
public:
    struct Step
    {
        QString label;
        int state = 0; // 0 pending, 1 current, 2 done
    };

    explicit StepBar(std::vector<Step> steps, QWidget *parent = nullptr);

    const std::vector<Step> &steps() const { return _steps; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Step> _steps;
};

} // namespace ui::kit
