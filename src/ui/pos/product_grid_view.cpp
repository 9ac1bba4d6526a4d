#include "ui/pos/product_grid_view.h"

#include "ui/pos/product_card_delegate.h"
#include "ui/pos/product_grid_model.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace ui {

ProductGridView::ProductGridView(QWidget *parent)
    : QListView(parent)
    , _delegate(new ProductCardDelegate(this))
    , _longPress(new QTimer(this))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setItemDelegate(_delegate);
    // The free band under the last row, so the floating add button covers no card.
    setViewportMargins(kGap / 2, kGap / 2, kGap / 2, kBottomFree);
    verticalScrollBar()->setSingleStep(24);
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (!_pressed.isValid() || !_delegate->canEdit())
            return;
        _longPressFired = true;
        Q_EMIT productEditRequested(_pressed.row());
    });
}

void ProductGridView::setGridModel(ProductGridModel *model)
{
    _model = model;
    setModel(model);
    fitCells();
}

void ProductGridView::setCanEdit(bool canEdit)
{
    if (_delegate->canEdit() == canEdit)
        return;
    _delegate->setCanEdit(canEdit);
    viewport()->update();
}

QSize ProductGridView::cellSizeFor(int viewportWidth)
{
    // Columns so that no tile is wider than the maximum; the cell holds the tile and one gap.
    const int avail = std::max(viewportWidth, kMaxTileWidth / 2);
    const int columns = std::max(1, int(std::ceil(double(avail) / (kMaxTileWidth + kGap))));
    const int cellWidth = avail / columns;
    const int tileWidth = cellWidth - kGap;
    const int tileHeight = int(std::round(tileWidth / kRatio));
    return {cellWidth, tileHeight + kGap};
}

void ProductGridView::fitCells()
{
    // Keep a pixel spare, or the wrapped row can spill onto a scroll bar's worth of width.
    const QSize cell = cellSizeFor(viewport()->width() - 1);
    if (gridSize() != cell)
        setGridSize(cell);
}

void ProductGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    fitCells();
}

void ProductGridView::mousePressEvent(QMouseEvent *event)
{
    _pressed = indexAt(event->position().toPoint());
    _longPressFired = false;
    if (_pressed.isValid() && event->button() == Qt::LeftButton)
        _longPress->start();
    QListView::mousePressEvent(event);
}

void ProductGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (_pressed.isValid() && indexAt(event->position().toPoint()) != _pressed)
        _longPress->stop();
    QListView::mouseMoveEvent(event);
}

void ProductGridView::mouseReleaseEvent(QMouseEvent *event)
{
    _longPress->stop();
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool fired = std::exchange(_longPressFired, false);
    QListView::mouseReleaseEvent(event);
    if (fired || event->button() != Qt::LeftButton || !index.isValid() || index != _pressed)
        return;
    const QRect card = ProductCardDelegate::cardRect(visualRect(index));
    if (!card.contains(at))
        return;
    if (_delegate->canEdit() && ProductCardDelegate::pencilRect(card).contains(at)) {
        Q_EMIT productEditRequested(index.row());
        return;
    }
    Q_EMIT productTapped(index.row());
}

} // namespace ui
