/*
 * Paints the prize wheel, its pointer and the confetti, and holds the two widgets that animate
 * them. The paint functions keep no state and work from the size and data passed in; WheelFace
 * adds the current rotation and CelebrationDialog the time of its animation. Each change of these
 * values schedules a repaint, and the paint event then draws the frame anew. Wheel angles are
 * radians, clockwise from the right-hand side, and are turned into degrees for QPainter.
 */
#include "ui/games/game_painters.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

constexpr double kGamePi = 3.14159265358979323846;

// A prize name of at most two lines, centred on its segment's centre line at 65 % of the
// radius, turned half a turn from the outward direction.
void paintPrizeName(QPainter &p, const QSizeF &size, const QString &text, double start, double sweep, double radius)
{
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    // For the 280 pixel wheel the radius passed in is 127, so a line may be about 84 pixels wide.
    const double maxWidth = radius / 1.5;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QList<QTextLine> lines;
    double height = 0;
    // Wrapped text beyond the second line is dropped without an ellipsis.
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        lines << line;
    }
    layout.endLayout();
    double width = 0;
    for (const QTextLine &l : lines)
        width = std::max(width, l.naturalTextWidth());
    // With 8 rewards a segment spans 45 degrees, so the name of the first sits at 22.5 degrees and
    // is turned by 202.5.
    const double mid = start + sweep / 2;
    p.save();
    p.translate(size.width() / 2 + std::cos(mid) * 0.65 * radius, size.height() / 2 + std::sin(mid) * 0.65 * radius);
    p.rotate((mid + kGamePi) * 180 / kGamePi);
    // Moves the origin to the top left corner of the text block, so that the block is centred on
    // the chosen point.
    p.translate(-width / 2, -height / 2);
    p.setPen(Qt::white);
    // A line adds its own position when drawn, which already holds the vertical offset; only the
    // centring within the widest line is given here.
    for (const QTextLine &l : lines)
        l.draw(&p, QPointF((width - l.naturalTextWidth()) / 2 - l.position().x(), 0));
    p.restore();
}

} // namespace

// The radius comes from the width alone, so a square size is expected.
void paintWheel(QPainter &p, const QSizeF &size, const QList<core::Reward> &rewards)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = size.width() / 2;
    p.setPen(QPen(QColor::fromRgba(0xFFE6A100), 3));
    p.setBrush(QColor::fromRgba(0xFFFFC107));
    p.drawEllipse(c, r, r);
    const int n = int(rewards.size());
    // Without rewards only the disc and the hub are drawn, and the division by n is avoided.
    if (n > 0) {
        const double s = 2 * kGamePi / n;
        // Leaves a 13 pixel rim for the dots: a 280 pixel wheel has radius 140 and sectors of 127.
        const double inner = r - 13;
        const QRectF box(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
        for (int i = 0; i < n; ++i) {
            QPainterPath sector(c);
            // Qt's angles run anticlockwise in degrees: negate the clockwise radians.
            sector.arcTo(box, -i * s * 180 / kGamePi, -s * 180 / kGamePi);
            sector.closeSubpath();
            p.fillPath(sector, QColor::fromRgba(rewards[i].color));
            p.strokePath(sector, QPen(Qt::white, 2.5));
        }
        // A second pass, so that no sector or white border painted later covers a name.
        for (int i = 0; i < n; ++i)
            paintPrizeName(p, size, rewards[i].name, i * s, s, inner);
        // Three dots per segment, the first on its starting border: 8 rewards give 24 dots, 15
        // degrees apart.
        const int m = 3 * n;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        for (int j = 0; j < m; ++j) {
            const double a = j * 2 * kGamePi / m;
            // 6.5 is half the rim, which puts the dots in its middle.
            p.drawEllipse(QPointF(c.x() + std::cos(a) * (r - 6.5), c.y() + std::sin(a) * (r - 6.5)), 2.6, 2.6);
        }
    }
    p.setPen(QPen(QColor::fromRgba(0xFFFFC107), 3));
    p.setBrush(Qt::white);
    // Painted last to cover the point where the sectors meet. Its radius of 40 does not scale with
    // the wheel.
    p.drawEllipse(c, 40, 40);
}

void paintPointer(QPainter &p, const QSizeF &size)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(size.width(), 0);
    path.lineTo(size.width() / 2, size.height());
    path.closeSubpath();
    // The shadow is the same triangle 3 pixels lower and must be filled before the red one.
    p.fillPath(path.translated(0, 3), QColor(0, 0, 0, 60));
    p.fillPath(path, QColor::fromRgba(0xFFE53935));
    p.strokePath(path, QPen(Qt::white, 2));
}

void paintConfetti(QPainter &p, const QSizeF &size, const std::vector<core::Confetto> &scraps, double t)
{
    p.setRenderHint(QPainter::Antialiasing);
    for (const core::Confetto &c : scraps) {
        // A scrap with no progress yet is not drawn.
        if (c.progressAt(t) == 0)
            continue;
        QColor color = QColor::fromRgba(c.color);
        color.setAlpha(c.alphaAt(t));
        p.save();
        p.translate(c.positionAt(t, size.width(), size.height()));
        p.rotate(c.angleAt(t) * 180 / kGamePi);
        // The rectangle is centred on the origin, so the scrap spins about its own middle: size 10
        // gives 10 by 6 pixels starting at (-5, -3).
        p.fillRect(QRectF(-c.size / 2, -c.size * 0.3, c.size, c.size * 0.6), color);
        p.restore();
    }
}

WheelFace::WheelFace(QList<core::Reward> rewards, QWidget *parent)
    : QWidget(parent)
    , _rewards(std::move(rewards))
{
    setObjectName(u"wheelFace"_s);
    setFixedSize(300, 300);
}

void WheelFace::setRotation(double radians)
{
    // Stored as given, without reducing full turns. At 0 the first segment starts on the right,
    // not under the pointer at the top; with 8 rewards the pointer then stands on the border
    // between indexes 5 and 6.
    _rotation = radians;
    update();
}

void WheelFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QPointF(150, 152), 141, 141);
    p.save();
    p.translate(150, 150);
    p.rotate(_rotation * 180 / kGamePi);
    // Half of the 280 pixel wheel, so the rotation above turns it about its centre.
    p.translate(-140, -140);
    paintWheel(p, QSizeF(280, 280), _rewards);
    p.restore();
    p.save();
    // Drawn after the restore, so the pointer stays still while the wheel turns. Its tip ends at y
    // 32, over the wheel, whose top edge is at 10.
    p.translate(150 - 17, 2);
    paintPointer(p, QSizeF(34, 30));
    p.restore();
}

// Builds the card and starts both animations at once. They are children of the dialog and are
// deleted with it.
CelebrationDialog::CelebrationDialog(const QString &text, std::vector<core::Confetto> scraps)
    : ModalDialog(Placement::Center)
    , _scraps(std::move(scraps))
    , _confetti(new QVariantAnimation(this))
    , _pop(new QVariantAnimation(this))
{
    setObjectName(u"celebrationDialog"_s);
    setDismissible(false);
    setMaxCardWidth(360);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 24, 24, 20);
    auto *badge = new QLabel(u"🎉"_s, card());
    badge->setAlignment(Qt::AlignCenter);
    layout->addWidget(badge);
    auto *hooray = new QLabel(u"ຍິນດີນຳ!"_s, card());
    hooray->setAlignment(Qt::AlignCenter);
    kit::setRole(hooray, u"dialogTitle"_s);
    layout->addWidget(hooray);
    auto *got = new QLabel(u"ເຈົ້າໄດ້ຮັບລາງວັນ"_s, card());
    got->setAlignment(Qt::AlignCenter);
    kit::setRole(got, u"muted"_s);
    layout->addWidget(got);
    auto *prize = new QLabel(text, card());
    prize->setObjectName(u"celebrationText"_s);
    prize->setAlignment(Qt::AlignCenter);
    prize->setWordWrap(true);
    kit::setRole(prize, u"strong"_s);
    layout->addWidget(prize);
    auto *ok = kit::makeButton(kit::ButtonKind::Primary, u"ຕົກລົງ"_s, card());
    ok->setObjectName(u"celebrationOk"_s);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { done(true); });

    _confetti->setStartValue(0.0);
    _confetti->setEndValue(1.0);
    _confetti->setDuration(2600);
    connect(_confetti, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // _t is the moment paintEvent() draws, running from 0 to 1 in 2.6 seconds.
        _t = v.toDouble();
        update();
    });
    _pop->setStartValue(0.0);
    _pop->setEndValue(1.0);
    _pop->setDuration(700);
    // Linear, because elasticOut() already shapes the movement.
    _pop->setEasingCurve(QEasingCurve(QEasingCurve::Linear));
    connect(_pop, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The card pops: it grows from its centre past its size and settles back.
        const double scale = core::elasticOut(v.toDouble());
        card()->setProperty("popScale", scale);
        // Lays the card out again before measuring; otherwise each frame would scale the already
        // scaled size of the last one.
        relayout();
        const QRect full = card()->geometry();
        // At least one pixel each way, even when the scale is 0. A 360 by 200 card at 0.5 becomes
        // 180 by 100 about the same centre.
        const QSize shown(std::max(1, int(full.width() * scale)), std::max(1, int(full.height() * scale)));
        card()->setGeometry(QRect(full.center() - QPoint(shown.width() / 2, shown.height() / 2), shown));
    });
    _confetti->start();
    _pop->start();
}

void CelebrationDialog::paintEvent(QPaintEvent *event)
{
    ModalDialog::paintEvent(event);
    QPainter p(this);
    paintConfetti(p, size(), _scraps, _t);
}

} // namespace ui
