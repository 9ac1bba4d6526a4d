/*
 * Builds a strip of period chips and an optional side widget into one grid, and reports taps
 * through callbacks without changing the choice itself. The constructor marks the chips once from
 * the preset it is given and keeps no copy of it; each click handler carries its own record of
 * whether its chip was chosen. _beside holds the current arrangement, which place() reads to fill
 * the grid and resizeEvent() updates when the width crosses kSideFrom.
 */
#include "ui/reports/report_period_bar.h"

#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/reports/report_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

namespace ui {

ReportPeriodBar::ReportPeriodBar(QString preset, QString customLabel, std::function<void(const QString &)> onPreset,
        std::function<void()> onCustom, QWidget *sideView, QWidget *parent)
    : QWidget(parent)
    , _chips(new QScrollArea(this))
    , _side(sideView)
    , _grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("reportPeriodBar"));
    _grid->setContentsMargins(12, 8, 12, 8);
    _grid->setHorizontalSpacing(10);
    _grid->setVerticalSpacing(8);
    _chips->setFrameShape(QFrame::NoFrame);
    // The strip grows to the viewport's width, so its trailing stretch keeps the chips packed at
    // the left.
    _chips->setWidgetResizable(true);
    _chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chips->setFixedHeight(52);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const std::pair<const char *, const char *> presets[] = {{"Today", "ມື້ນີ້"}, {"Yesterday", "ມື້ວານ"},
            {"7d", "7 ມື້"}, {"Month", "ເດືອນນີ້"}, {"Year", "ປີນີ້"}};
    for (const auto &[key, text] : presets) {
        const QString k = QString::fromLatin1(key);
        QPushButton *chip = kit::makeChip(QStringLiteral("period") + k, QString::fromUtf8(text), strip);
        kit::selectChip(chip, preset == k);
        // `on` is fixed when the bar is built, so a tap leaves the marking as it was. An empty
        // callback is skipped, since calling an empty std::function throws.
        connect(chip, &QPushButton::clicked, this, [this, chip, k, on = preset == k, onPreset] {
            kit::selectChip(chip, on); // the dashboard rebuilds the bar with the new choice
            if (onPreset)
                onPreset(k);
        });
        row->addWidget(chip);
    }
    const bool custom = preset == QLatin1String("Custom");
    QPushButton *chip = kit::makeChip(QStringLiteral("periodCustom"), custom ? customLabel : QStringLiteral("ກຳນົດເອງ"), strip);
    chip->setIcon(materialIcon(QStringLiteral("calendar_today"), custom ? report::white() : report::orange()));
    kit::selectChip(chip, custom);
    connect(chip, &QPushButton::clicked, this, [chip, custom, onCustom] {
        kit::selectChip(chip, custom);
        if (onCustom)
            onCustom();
    });
    row->addWidget(chip);
    row->addStretch(1);
    _chips->setWidget(strip);
    if (_side)
        _side->setParent(this);
    // The width here may not be the final one; resizeEvent() corrects the arrangement once the
    // real size arrives.
    _beside = width() >= kSideFrom;
    place();
}

void ReportPeriodBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool beside = width() >= kSideFrom;
    // The grid is refilled only on a change of side: going from 699 to 700 calls place(), going
    // from 700 to 900 does not.
    if (beside != _beside) {
        _beside = beside;
        place();
    }
}

void ReportPeriodBar::place()
{
    // Both widgets leave the grid before being added again, so each ends up in one cell. On the
    // first call they are not in it yet and the removal does nothing.
    _grid->removeWidget(_chips);
    if (_side)
        _grid->removeWidget(_side);
    _grid->addWidget(_chips, 0, 0);
    if (!_side)
        return;
    if (_beside) {
        _side->setFixedWidth(240);
        _side->setMinimumWidth(240);
        _grid->addWidget(_side, 0, 1);
        _grid->setColumnStretch(0, 1);
    } else {
        // Lifts the fixed 240 pixels set by the other branch; otherwise the side widget would stay
        // that narrow under the chips.
        _side->setMinimumWidth(0);
        _side->setMaximumWidth(QWIDGETSIZE_MAX);
        _grid->addWidget(_side, 1, 0);
    }
    // setParent() in the constructor hides a widget, so it has to be shown explicitly.
    _side->show();
}

} // namespace ui

#include "moc_report_period_bar.cpp"
