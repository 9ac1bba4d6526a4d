/*
 * Paints one of five states and keeps at most one child widget, the view made by the error
 * builder. The show methods set the picture first and then go through setState(), which removes
 * any earlier error view and asks for a repaint. paintEvent() draws from the stored state alone,
 * so nothing is drawn at the time of the call.
 */
#include "ui/images/image_pane.h"

#include "data/images/image_codec.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

// Scales to the box by ratio and centres the result. With Cover, a 400 x 200 picture in a 100 x
// 100 box becomes 200 x 100 starting at x = -50, so the caller has to clip.
QRectF fitted(QSizeF picture, QRectF box, data::ImageFit fit)
{
    if (picture.isEmpty() || box.isEmpty())
        return box;
    picture.scale(box.size(),
            fit == data::ImageFit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF out(QPointF(), picture);
    out.moveCenter(box.center());
    return out;
}

// The grey "image not supported" mark: a picture frame struck through.
void paintBrokenIcon(QPainter &p, QRectF box, double size)
{
    QRectF icon(0, 0, size, size);
    icon.moveCenter(box.center());
    const QColor grey(0x9E, 0x9E, 0x9E);
    QPen pen(grey, std::max(1.5, size / 14));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF frame = icon.adjusted(size * 0.15, size * 0.15, -size * 0.15, -size * 0.15);
    p.drawRoundedRect(frame, size * 0.08, size * 0.08);
    QPainterPath hill;
    hill.moveTo(frame.left(), frame.bottom() - frame.height() * 0.2);
    hill.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.5);
    hill.lineTo(frame.right(), frame.bottom() - frame.height() * 0.1);
    p.drawPath(hill);
    p.drawLine(icon.topLeft() + QPointF(size * 0.1, size * 0.1),
            icon.bottomRight() - QPointF(size * 0.1, size * 0.1));
}

} // namespace

QString imageLoadFailedText()
{
    return QStringLiteral("ໂຫຼດຮູບບໍ່ໄດ້");
}

ImagePane::ImagePane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imagePane"));
}

void ImagePane::setBoxSize(std::optional<double> width, std::optional<double> height)
{
    if (width)
        setFixedWidth(qRound(*width));
    if (height)
        setFixedHeight(qRound(*height));
}

void ImagePane::showBytes(const QByteArray &bytes)
{
    const auto image = data::decodeImage(bytes, _decodeWidth);
    if (!image) {
        showError(imageLoadFailedText());
        return;
    }
    showImage(*image);
}

void ImagePane::showImage(const QImage &image)
{
    _image = image;
    setState(State::Picture);
}

void ImagePane::showPlaceholder()
{
    _image = {};
    setState(State::Placeholder);
}

void ImagePane::showEmpty()
{
    _image = {};
    setState(State::Empty);
}

void ImagePane::showBroken(double iconSize)
{
    _image = {};
    _iconSize = iconSize;
    // A width fixed by setBoxSize() is also the minimum width and is left alone. Without one the
    // pane claims a square for the icon, rounded up: 50.2 gives 51.
    if (minimumWidth() == 0)
        setMinimumSize(qCeil(iconSize), qCeil(iconSize));
    setState(State::Broken);
}

void ImagePane::showError(const QString &message)
{
    _image = {};
    if (!_errorBuilder) {
        setState(State::Empty);
        return;
    }
    // Must come before the builder runs, since setState() deletes whatever _errorView holds.
    setState(State::Error);
    _errorView = _errorBuilder(this, message);
    if (_errorView) {
        // The view is in no layout, so it is sized here and again in resizeEvent(). A child added
        // to a parent already on screen stays hidden until show().
        _errorView->setGeometry(rect());
        _errorView->show();
    }
}

void ImagePane::setState(State state)
{
    if (_errorView) {
        _errorView->hide();
        // Deferred, so that a new state may be set from a handler of the error view itself.
        _errorView->deleteLater();
        _errorView = nullptr;
    }
    _state = state;
    // Asked for even when the state is unchanged, as one picture may replace another.
    update();
}

void ImagePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_errorView)
        _errorView->setGeometry(rect());
}

void ImagePane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    switch (_state) {
    case State::Picture:
        p.setClipRect(rect());
        // Low filter quality, as in lists of many pictures.
        p.drawImage(fitted(_image.size(), rect(), _fit), _image);
        break;
    case State::Placeholder:
        p.fillRect(rect(), QColor(0, 0, 0, 0x11));
        break;
    case State::Broken:
        paintBrokenIcon(p, rect(), _iconSize);
        break;
    // Nothing is painted for an error: the builder's view covers the pane.
    case State::Empty:
    case State::Error:
        break;
    }
}

} // namespace ui

#include "moc_image_pane.cpp"
