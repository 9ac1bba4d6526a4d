/*
 * Shows one image in a graphics view that the wheel scales and a drag pans, and opens such a view
 * in a modal dialog. Wheel steps go through zoomBy(), which keeps _zoom equal to the scale it has
 * applied to the view. The dialog owns the view and its close button through the card they are
 * children of.
 */
#include "ui/kit/widgets/zoom_image_view.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/theme/style_role.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

ZoomImageView::ZoomImageView(const QImage &image, QWidget *parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("slip-zoom-view"));
    auto *scene = new QGraphicsScene(this);
    scene->addPixmap(QPixmap::fromImage(image));
    setScene(scene);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
}

void ZoomImageView::zoomBy(double factor)
{
    // scale() multiplies the present transform, so only the ratio of new to old zoom is applied.
    // At 7, a step of 1.25 asks for 8.75 and is held to 8, which scales by 8/7; at 8 the ratio is
    // 1 and nothing moves.
    const double next = std::clamp(_zoom * factor, 0.25, 8.0);
    scale(next / _zoom, next / _zoom);
    _zoom = next;
}

void ZoomImageView::wheelEvent(QWheelEvent *event)
{
    // 0.8 is the inverse of 1.25, so a step in and a step out cancel, except where a limit cut one
    // short.
    zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    event->accept();
}

void showZoomedImage(QWidget *context, const QImage &image)
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("slip-zoom"));
    dialog->setMaxCardWidth(900);
    dialog->setMaxCardHeightRatio(0.95);
    kit::setRole(dialog->card(), QStringLiteral("dialogCard"));
    auto *column = new QVBoxLayout(dialog->card());
    auto *view = new ZoomImageView(image, dialog->card());
    view->setMinimumSize(320, 480);
    column->addWidget(view, 1);
    auto *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ປິດ"), dialog->card());
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    column->addWidget(close, 0, Qt::AlignRight);
    dialog->open(context);
}

} // namespace ui

#include "moc_zoom_image_view.cpp"
