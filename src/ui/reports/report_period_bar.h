#pragma once

// The dashboard's period chooser above its tabs: five chips by preset key ("Today",
// "Yesterday", "7d", "Month", "Year"; object names "period" + key) and a custom chip
// ("periodCustom") that shows the custom range's label while "Custom" is chosen. A tap on
// any chip calls back, the chosen one too. The side view (the dashboard's branch chooser)
// sits at the right in 240 pixels when the bar is at least 700 wide, else under the chips.
// A pure view: the dashboard builds it again on every change of period. Event-loop thread.

#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QPushButton;
class QScrollArea;

namespace ui {

class ReportPeriodBar : public QWidget
{
    Q_OBJECT
public:
    ReportPeriodBar(QString preset, QString customLabel, std::function<void(const QString &)> onPreset,
            std::function<void()> onCustom, QWidget *sideView = nullptr, QWidget *parent = nullptr);

    static constexpr int kSideFrom = 700;
    bool sideBeside() const { return _beside; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QScrollArea *_chips;
    QWidget *_side;
    QGridLayout *_grid;
    bool _beside = false;
    bool _placed = false;
};

} // namespace ui
