#include "ui/images/image_crop_dialog.h"

#include "data/images/image_codec.h"
#include "ui/images/crop_frame_view.h"
#include "ui/images/image_crop_model.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QColor kDarkFrame(0x26, 0x25, 0x23);

QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

ImageCropDialog::ImageCropDialog(const QByteArray &pictureBytes, QWidget *parent)
    : QDialog(parent)
    , _model(new ImageCropModel(this))
{
    setObjectName(QStringLiteral("imageCropDialog"));
    setWindowTitle(QStringLiteral("ຈັດຮູບສິນຄ້າ"));
    setModal(true);

    // Decoded once: the picture to show and its pixel size for "fill".
    const QImage picture = data::decodeImage(pictureBytes).value_or(QImage());
    _model->setPictureSize(picture.size());
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    _model->setBackground(dark ? kDarkFrame : QColor(Qt::white));

    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("ລາກ = ຍ້າຍຮູບ · ຈີບນິ້ວ/ແຖບເລື່ອນ = ຍ່ໍ-ຂະຫຍາຍ"), this);
    hint->setObjectName(QStringLiteral("cropHint"));
    kit::setTone(hint, kit::Tone::Caption);
    layout->addWidget(hint);

    _frame = new CropFrameView(_model, this);
    _frame->setPicture(picture);
    layout->addWidget(_frame, 0, Qt::AlignHCenter);

    auto *zoomRow = new QHBoxLayout;
    auto *zoomOut = toolButton(QStringLiteral("zoomOutButton"), QStringLiteral("−"), this);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("zoomSlider"));
    _slider->setRange(qRound(ImageCropModel::kMinZoom * kSliderSteps),
            qRound(ImageCropModel::kMaxZoom * kSliderSteps));
    kit::setRole(_slider, QStringLiteral("zoomSlider"));
    auto *zoomIn = toolButton(QStringLiteral("zoomInButton"), QStringLiteral("+"), this);
    zoomRow->addWidget(zoomOut);
    zoomRow->addWidget(_slider, 1);
    zoomRow->addWidget(zoomIn);
    layout->addLayout(zoomRow);

    auto *fitRow = new QHBoxLayout;
    auto *fit = new QPushButton(QStringLiteral("ພໍດີກອບ"), this);
    fit->setObjectName(QStringLiteral("fitButton"));
    auto *fill = new QPushButton(QStringLiteral("ເຕັມກອບ"), this);
    fill->setObjectName(QStringLiteral("fillButton"));
    fitRow->addStretch();
    fitRow->addWidget(fit);
    fitRow->addWidget(fill);
    fitRow->addStretch();
    layout->addLayout(fitRow);

    auto *actions = new QHBoxLayout;
    auto *reset = new QPushButton(QStringLiteral("ຕັ້ງໃໝ່"), this);
    reset->setObjectName(QStringLiteral("resetButton"));
    auto *cancel = new QPushButton(QStringLiteral("ຍົກເລີກ"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *use = new QPushButton(QStringLiteral("ໃຊ້ຮູບ"), this);
    use->setObjectName(QStringLiteral("useButton"));
    use->setDefault(true);
    kit::setButtonKind(use, kit::ButtonKind::Primary);
    actions->addWidget(reset);
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(use);
    layout->addLayout(actions);

    connect(_model, &ImageCropModel::transformChanged, this, &ImageCropDialog::onTransformChanged);
    connect(_slider, &QSlider::valueChanged, this, &ImageCropDialog::onSliderMoved);
    connect(zoomOut, &QToolButton::clicked, _model, &ImageCropModel::zoomOut);
    connect(zoomIn, &QToolButton::clicked, _model, &ImageCropModel::zoomIn);
    connect(fit, &QPushButton::clicked, _model, &ImageCropModel::fit);
    connect(fill, &QPushButton::clicked, _model, &ImageCropModel::fill);
    connect(reset, &QPushButton::clicked, _model, &ImageCropModel::reset);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(use, &QPushButton::clicked, this, &ImageCropDialog::onConfirm);
    onTransformChanged();
}

void ImageCropDialog::onTransformChanged()
{
    // The slider follows gestures too; it shows the zoom clamped to its range.
    const QSignalBlocker block(_slider);
    _slider->setValue(
            qRound(std::clamp(_model->zoom(), ImageCropModel::kMinZoom, ImageCropModel::kMaxZoom)
                    * kSliderSteps));
}

void ImageCropDialog::onSliderMoved(int value)
{
    _model->setScale(double(value) / kSliderSteps);
}

void ImageCropDialog::onConfirm()
{
    const auto frame = _model->capture(_frame->picture());
    const QByteArray png = frame ? data::encodePng(*frame) : QByteArray();
    if (png.isEmpty()) {
        _result.reset();
        reject();
        return;
    }
    _result = png;
    accept();
}

} // namespace ui

#include "moc_image_crop_dialog.cpp"
