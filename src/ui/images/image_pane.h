#pragma once

// A box that shows one picture: decoded bytes with a fit, a faint placeholder while there is
// nothing yet, a grey "image not supported" icon for a damaged reference, or the caller's
// error view. The thin end of every image view; it holds no loading logic.

#include "data/images/custom_image.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ui {

// Builds the view shown when a picture cannot be loaded; `message` says why, in Lao.
using ImageErrorBuilder = std::function<QWidget *(QWidget *parent, const QString &message)>;

// "ໂຫຼດຮູບບໍ່ໄດ້": the message handed to an error builder.
QString imageLoadFailedText();

class ImagePane : public QWidget
{
    Q_OBJECT
public:
    enum class State { Empty, Placeholder, Picture, Broken, Error };

    explicit ImagePane(QWidget *parent = nullptr);

    // A fixed size for either side that is given.
    void setBoxSize(std::optional<double> width, std::optional<double> height);
    void setFit(data::ImageFit fit) { _fit = fit; }
    void setDecodeWidth(int width) { _decodeWidth = width; }
    void setErrorBuilder(ImageErrorBuilder builder) { _errorBuilder = std::move(builder); }

    // Decodes and shows `bytes`; the previous picture stays until the new one is ready. Bytes
    // that do not decode show the error view (or nothing without an error builder).
    void showBytes(const QByteArray &bytes);
    void showImage(const QImage &image);
    void showPlaceholder();
    void showEmpty();
    void showBroken(double iconSize);
    // The error builder's view, or nothing when there is no builder.
    void showError(const QString &message);

    State state() const { return _state; }
    const QImage &image() const { return _image; }
    bool hasErrorBuilder() const { return bool(_errorBuilder); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(State state);

    State _state = State::Empty;
    QImage _image;
    data::ImageFit _fit = data::ImageFit::Cover;
    int _decodeWidth = 0;
    double _iconSize = 50;
    ImageErrorBuilder _errorBuilder;
    QPointer<QWidget> _errorView;
};

} // namespace ui
