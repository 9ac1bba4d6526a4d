/*
 * Paints the whole bar by hand: the width is split into equal columns, and each pass of the loop
 * draws one step's connector halves, circle, mark and label. A step's state picks its colours, its
 * mark and its label's weight. The steps are fixed at construction, so only a resize or repaint
 * changes the picture.
 */
#include "ui/kit/widgets/step_bar.h"

#include "ui/kit/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace ui::kit {

namespace {

constexpr int kStepRadius = 12;
// 30 pixels: the circle's 24 and a gap of 6.
constexpr int kStepLabelTop = 2 * kStepRadius + 6;

} // namespace

StepBar::StepBar(std::vector<Step> steps, QWidget *parent) : QWidget(parent), _steps(std::move(steps))
{
    setObjectName(QStringLiteral("stepBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QStringList labels;
    for (const Step &s : _steps)
        labels << s.label;
    // Painted text is not visible to assistive tools, so the labels are also given as a
    // description.
    setAccessibleDescription(labels.join(QStringLiteral(" · ")));
}

QSize StepBar::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(12);
    // Allows 72 pixels a step, so 3 steps ask for 216, and leaves room for two lines of label. The
    // font size must match the label font in paintEvent.
    return {int(_steps.size()) * 72, kStepLabelTop + QFontMetrics(f).height() * 2 + 4};
}

void StepBar::paintEvent(QPaintEvent *)
{
    // Without steps there is no column width to divide out.
    if (_steps.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(_steps.size());
    const double colW = double(width()) / n;
    const QColor green = AppColors::successGreen();
    const QColor orange = AppColors::brandOrange();
    const QColor grey = AppColors::border();
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    QFont numberFont = font();
    numberFont.setPixelSize(11);
    numberFont.setBold(true);
    for (int i = 0; i < n; ++i) {
        const Step &s = _steps[size_t(i)];
        const double cx = colW * i + colW / 2;
        const double cy = kStepRadius;
        // Left half of the connector, from the column's edge to the circle. At 300 pixels and 3
        // steps, the second step is centred at 150 and this half runs from 100 to 138.
        if (i > 0)
            p.fillRect(QRectF(colW * i, cy - 1, colW / 2 - kStepRadius, 2), s.state > 0 ? green : grey);
        // Right half, coloured by the next step's state so that it matches the half that step
        // draws. In the same example the first step's runs from 62 to 100, where the two meet.
        if (i + 1 < n)
            p.fillRect(QRectF(cx + kStepRadius, cy - 1, colW / 2 - kStepRadius, 2),
                       _steps[size_t(i + 1)].state > 0 ? green : grey);
        // Reset on each pass, because the previous step's label left a pen set that would outline
        // the circle.
        p.setPen(Qt::NoPen);
        p.setBrush(s.state == 2 ? green : s.state == 1 ? orange : grey);
        p.drawEllipse(QPointF(cx, cy), kStepRadius, kStepRadius);
        const QRectF circle(cx - kStepRadius, 0, 2 * kStepRadius, 2 * kStepRadius);
        if (s.state == 2) {
            QPainterPath check;
            check.moveTo(cx - 5, cy);
            check.lineTo(cx - 1.5, cy + 4);
            check.lineTo(cx + 5.5, cy - 4);
            p.setPen(QPen(AppColors::onFill(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
        } else {
            p.setFont(numberFont);
            p.setPen(s.state == 1 ? AppColors::onFill() : AppColors::textMuted());
            // Steps are numbered from 1, while the index starts at 0.
            p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        }
        QFont f = labelFont;
        f.setBold(s.state == 1);
        p.setFont(f);
        p.setPen(s.state == 0 ? AppColors::textMuted() : AppColors::textBody());
        // The label wraps inside its own column, 2 pixels in from each side, and may use the
        // height left under the circles.
        p.drawText(QRectF(colW * i + 2, kStepLabelTop, colW - 4, height() - kStepLabelTop),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, s.label);
    }
}

} // namespace ui::kit

#include "moc_step_bar.cpp"
