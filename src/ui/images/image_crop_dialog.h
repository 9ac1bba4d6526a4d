#pragma once

// The product-photo crop dialog ("ຈັດຮູບສິນຄ້າ"): the user moves and zooms a picture inside
// the frame of a stored product photo and confirms with "ໃຊ້ຮູບ", which captures the frame as
// PNG. Shown with open(); the caller waits for finished() (see dialog_finished.h) and reads
// resultPng(). Logic lives in ImageCropModel.

#include <QByteArray>
#include <QDialog>

#include <optional>

class QSlider;

namespace ui {

class CropFrameView;
class ImageCropModel;

class ImageCropDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kSliderSteps = 100; // slider units per 1.0 of zoom

    ImageCropDialog(const QByteArray &pictureBytes, QWidget *parent = nullptr);

    ImageCropModel *model() const { return _model; }
    // The captured frame after "ໃຊ້ຮູບ"; nullopt after cancel or a failed capture.
    const std::optional<QByteArray> &resultPng() const { return _result; }

private:
    void onTransformChanged();
    void onSliderMoved(int value);
    void onConfirm();

    ImageCropModel *_model;
    CropFrameView *_frame;
    QSlider *_slider;
    std::optional<QByteArray> _result;
};

} // namespace ui
