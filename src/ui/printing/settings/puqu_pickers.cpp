/*
 * Builds the controls for a receipt printer's paper type, darkness and paper placement, with a
 * small animated picture of where the paper lies. A click handler changes no widget itself: it
 * hands a new value to PrinterSettingsModel, and refresh() reads the model back into the chips,
 * bar, labels and drawing. The constructor leaves the value labels blank, so the owner has to call
 * refresh() after building the pickers and again after a model change. The drawing holds its own
 * animated position, which can trail the model while the strip glides.
 */
#include "ui/printing/settings/puqu_pickers.h"

#include "base/async.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/settings/printer_settings_model.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int kDrawingHeight = 46;
constexpr double kStripShare = 0.58;
constexpr double kStripInset = 7;
constexpr double kSideGap = 6;

// The tile's picture: a framed box holding one paper block (roll) or three with gaps.
QIcon paperIcon(int blocks)
{
    QPixmap pixmap(30, 34);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(AppColors::border(), 1));
    p.drawRect(QRectF(0.5, 0.5, 29, 33));
    const double inner = 34 - 6;
    const double gap = 3;
    // The blocks share 28 pixels. One block takes them all; three lose two gaps, so each is (28 -
    // 6) / 3 = 7.33 high and they start at 3, 13.33 and 23.67, ending at 31. The count is a
    // divisor and must be at least 1.
    const double block = (inner - gap * (blocks - 1)) / blocks;
    for (int i = 0; i < blocks; ++i)
        p.fillRect(QRectF(3, 3 + i * (block + gap), 24, block), AppColors::textMuted());
    return QIcon(pixmap);
}

QString alignText(core::PuquAlign align)
{
    switch (align) {
    case core::PuquAlign::Left:
        return QStringLiteral("ຊ້າຍ");
    case core::PuquAlign::Center:
        return QStringLiteral("ກາງ");
    case core::PuquAlign::Right:
        return QStringLiteral("ຂວາ");
    }
    return {};
}

QLabel *pickerHeading(const QString &text, QWidget *parent)
{
    return new kit::LaoLabel(text, kit::Tone::Caption, parent);
}

QToolButton *iconButton(const QString &key, const QString &icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(key);
    b->setText(materialGlyph(icon));
    b->setFont(materialFont(20));
    kit::setRole(b, QStringLiteral("tonalIcon"));
    return b;
}

} // namespace

// The printer's paper path with the paper strip on it, placed as the model says; the strip
// glides to a new place.
class PuquPlaceDrawing : public QWidget
{
public:
    explicit PuquPlaceDrawing(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(kDrawingHeight);
        _move.setDuration(180);
        connect(&_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _shown = v.toDouble();
            update();
        });
    }
    // Moves the strip to the given placement. A hidden drawing, or one already in place, is set at
    // once; otherwise the glide starts from where the strip is now drawn, so a new choice made
    // mid-glide carries on without a jump.
    void place(core::PuquAlign align, double mm)
    {
        _align = align;
        _mm = mm;
        const double to = targetShare();
        // qFuzzyCompare does not work when a value is 0, and the share is 0 with the strip against
        // the left edge, so both sides are raised by 1.
        if (!isVisible() || qFuzzyCompare(to + 1, _shown + 1)) {
            _move.stop();
            _shown = to;
            update();
            return;
        }
        // start() does nothing on a running animation, so an earlier glide has to be stopped
        // first.
        _move.stop();
        _move.setStartValue(_shown);
        _move.setEndValue(to);
        _move.start();
    }
    // The strip's left edge as a share of the width it has to stay within.
    double targetShare() const
    {
        const double w = std::max(1, width());
        const double strip = kStripShare * w;
        double base = (w - strip) / 2;
        if (_align == core::PuquAlign::Left)
            base = kSideGap;
        else if (_align == core::PuquAlign::Right)
            base = w - strip - kSideGap;
        // One mm moves the strip by a hundredth of the width. At width 400 the strip is 232 wide
        // and Left starts at 6: an offset of -1 gives 2, while -2 gives -2, which is clamped to 0.
        // Right starts at 162 and can go no further than 168.
        return std::clamp(base + _mm * w / 100.0, 0.0, w - strip) / w;
    }

protected:
    // The side gap is in pixels, so the share depends on the width: Left is 0.015 at 400 but 0.03
    // at 200. Without this the strip would keep a share worked out for the old width.
    void resizeEvent(QResizeEvent *) override { _shown = targetShare(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        p.fillRect(rect(), AppColors::textStrong());
        const QRectF strip(_shown * w, kStripInset, kStripShare * w, height() - 2 * kStripInset);
        p.setPen(QPen(AppColors::brandOrange(), 2));
        p.setBrush(AppColors::surface());
        p.drawRect(strip.adjusted(1, 1, -1, -1));
    }

private:
    QVariantAnimation _move;
    core::PuquAlign _align = core::PuquAlign::Center;
    double _mm = 0;
    // The share now on screen, the one paintEvent() uses. 0.21 is the centred place with no
    // offset, (1 - 0.58) / 2.
    double _shown = 0.21;
};

PuquPickers::PuquPickers(PrinterSettingsModel *model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("puqu-pickers"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    // Paper.
    v->addSpacing(6);
    v->addWidget(pickerHeading(QStringLiteral("ປະເພດເຈ້ຍ"), this));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // Makes one paper tile. The value passed here goes to the model on a click, and refresh()
    // compares the model with the same numbers, 1 for the first tile and 2 for the second, so both
    // places have to change together.
    auto tile = [this, tiles](const QString &key, const QString &label, int blocks, int value) {
        QPushButton *b = kit::makeChip(key, label, this);
        b->setIcon(paperIcon(blocks));
        b->setIconSize(QSize(30, 34));
        connect(b, &QPushButton::clicked, this, [this, value] {
            base::spawn(_model->setPuquPaper(value), QStringLiteral("printer paper"));
        });
        tiles->addWidget(b, 1);
        return b;
    };
    _roll = tile(QStringLiteral("puqu-paper-roll"), QStringLiteral("ເຈ້ຍມ້ວນ"), 1, 1);
    _gap = tile(QStringLiteral("puqu-paper-gap"), QStringLiteral("ສະຕິກເກີ"), 3, 2);
    v->addLayout(tiles);

    // Darkness.
    v->addSpacing(6);
    v->addWidget(pickerHeading(QStringLiteral("ຄວາມເຂັ້ມ (ບາງ ↔ ໜາ)"), this));
    auto *row = new QHBoxLayout;
    _minus = iconButton(QStringLiteral("puqu-dark-minus"), QStringLiteral("remove"), this);
    _plus = iconButton(QStringLiteral("puqu-dark-plus"), QStringLiteral("add"), this);
    // The step counts from the model's value at the time of the click. The range is not checked
    // here: refresh() disables the button whose step would leave 1 to 11.
    connect(_minus, &QToolButton::clicked, this, [this] {
        base::spawn(_model->setPuquDarkness(_model->puquDarkness() - 1), QStringLiteral("printer darkness"));
    });
    connect(_plus, &QToolButton::clicked, this, [this] {
        base::spawn(_model->setPuquDarkness(_model->puquDarkness() + 1), QStringLiteral("printer darkness"));
    });
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    _darkValue = new kit::LaoLabel(QString(), kit::Tone::Strong, this);
    _darkValue->setObjectName(QStringLiteral("puqu-dark-value"));
    _darkValue->setAlignment(Qt::AlignCenter);
    middle->addWidget(_darkValue);
    _darkBar = new QProgressBar(this);
    _darkBar->setObjectName(QStringLiteral("puqu-dark-bar"));
    // Starting at 0 leaves the lowest darkness, 1, with an eleventh of the bar filled instead of
    // an empty one.
    _darkBar->setRange(0, 11);
    _darkBar->setTextVisible(false);
    _darkBar->setFixedHeight(8);
    middle->addWidget(_darkBar);
    auto *ends = new QHBoxLayout;
    ends->addWidget(new kit::LaoLabel(QStringLiteral("ບາງ"), kit::Tone::Caption, this));
    ends->addStretch();
    ends->addWidget(new kit::LaoLabel(QStringLiteral("ໜາ"), kit::Tone::Caption, this));
    middle->addLayout(ends);
    row->addWidget(_minus);
    row->addLayout(middle, 1);
    row->addWidget(_plus);
    v->addLayout(row);
    v->addWidget(pickerHeading(QStringLiteral("ຕົວໜັງສືຕິດກັນ/QR ສະແກນບໍ່ຕິດ → ກົດ − · ຈາງ → ກົດ +"), this));

    // Placement.
    v->addSpacing(6);
    v->addWidget(pickerHeading(QStringLiteral("ເຈ້ຍຢູ່ບ່ອນໃດໃນເຄື່ອງ? (ແຕະ)"), this));
    _drawing = new PuquPlaceDrawing(this);
    _drawing->setObjectName(QStringLiteral("puqu-place"));
    // The zones lie over the drawing as three equal columns without gaps, so a tap on the picture
    // lands on one of them.
    auto *zones = new QHBoxLayout(_drawing);
    zones->setContentsMargins(0, 0, 0, 0);
    zones->setSpacing(0);
    auto *labels = new QHBoxLayout;
    for (core::PuquAlign align : {core::PuquAlign::Left, core::PuquAlign::Center, core::PuquAlign::Right}) {
        const QString name = core::puquAlignName(align);
        auto *zone = new QPushButton(_drawing);
        zone->setObjectName(QStringLiteral("puqu-align-") + name);
        zone->setFlat(true);
        zone->setFixedHeight(kDrawingHeight);
        kit::setRole(zone, QStringLiteral("tapZone"));
        // Picking a side also puts the offset back to 0, so an earlier nudge is not carried over.
        connect(zone, &QPushButton::clicked, this, [this, align] { _model->setPuquPlace(align, 0); });
        zones->addWidget(zone, 1);
        auto *label = new kit::LaoLabel(alignText(align), kit::Tone::Muted, this);
        label->setObjectName(QStringLiteral("puqu-align-label-") + name);
        label->setAlignment(align == core::PuquAlign::Left ? Qt::AlignLeft
                        : align == core::PuquAlign::Center ? Qt::AlignHCenter
                                                           : Qt::AlignRight);
        labels->addWidget(label, 1);
        // refresh() pairs these labels with alignments by index, so the order Left, Center, Right
        // has to be the same in both loops.
        _alignLabels << label;
    }
    v->addWidget(_drawing);
    v->addLayout(labels);
    auto *offsets = new QHBoxLayout;
    offsets->addStretch();
    auto *left = iconButton(QStringLiteral("puqu-offset-minus"), QStringLiteral("chevron_left"), this);
    left->setToolTip(QStringLiteral("ເລື່ອນໄປຊ້າຍ 1mm"));
    auto *right = iconButton(QStringLiteral("puqu-offset-plus"), QStringLiteral("chevron_right"), this);
    right->setToolTip(QStringLiteral("ເລື່ອນໄປຂວາ 1mm"));
    connect(left, &QToolButton::clicked, this,
            [this] { _model->setPuquPlace(_model->puquAlign(), _model->puquOffsetMm() - 1); });
    connect(right, &QToolButton::clicked, this,
            [this] { _model->setPuquPlace(_model->puquAlign(), _model->puquOffsetMm() + 1); });
    _offsetValue = new kit::LaoLabel(QString(), kit::Tone::Strong, this);
    _offsetValue->setObjectName(QStringLiteral("puqu-offset-value"));
    offsets->addWidget(left);
    offsets->addWidget(_offsetValue);
    offsets->addWidget(right);
    offsets->addStretch();
    v->addLayout(offsets);
}

// Sets widgets and writes nothing to the model, so it can be called at any time and repeatedly.
// While the model is busy the paper tiles and darkness buttons are locked; the placement controls
// stay usable.
void PuquPickers::refresh()
{
    const PrinterSettingsModel &m = *_model;
    const bool busy = m.busy();
    kit::selectChip(_roll, m.puquPaper() == 1);
    kit::selectChip(_gap, m.puquPaper() == 2);
    _roll->setEnabled(!busy);
    _gap->setEnabled(!busy);
    const int dark = m.puquDarkness();
    setWrappedText(_darkValue, QStringLiteral("%1 / 11").arg(dark));
    // QProgressBar ignores a value outside its range and would keep the old fill, hence the clamp.
    // The label still shows the real number.
    _darkBar->setValue(std::clamp(dark, 0, 11));
    // A button is on when the value it would set lies in 1 to 11. At 1 minus is off and at 11 plus
    // is off, while a 0 can still be raised to 1 and a 12 lowered to 11.
    _minus->setEnabled(!busy && dark - 1 >= 1 && dark - 1 <= 11);
    _plus->setEnabled(!busy && dark + 1 >= 1 && dark + 1 <= 11);

    _drawing->place(m.puquAlign(), m.puquOffsetMm());
    const core::PuquAlign aligns[] = {core::PuquAlign::Left, core::PuquAlign::Center, core::PuquAlign::Right};
    for (int i = 0; i < _alignLabels.size(); ++i) {
        const bool current = aligns[i] == m.puquAlign();
        setWrappedText(_alignLabels[i], alignText(aligns[i]) + (current ? QStringLiteral(" ✓") : QString()));
        kit::setTone(_alignLabels[i], current ? kit::Tone::Accent : kit::Tone::Muted);
    }
    const double mm = m.puquOffsetMm() == 0 ? 0.0 : m.puquOffsetMm(); // no "-0"
    setWrappedText(_offsetValue, (mm > 0 ? QStringLiteral("+") : QString()) + QString::number(mm, 'f', 0) + QStringLiteral(" mm"));
}

} // namespace ui

#include "moc_puqu_pickers.cpp"
